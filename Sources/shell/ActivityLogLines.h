#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

// The lines of a log text as rows, so that a lazy list draws only the lines in view. The logs are
// published as one growing text and set here whole, but only the rows that differ are reported:
// a text that extends the old one inserts its new lines, one that rewrites its last line changes
// that row, one cut short removes the rows past its end. A list over it keeps its place and its
// delegates, and a line costs the same at 100,000 lines as at 1,000. An empty text has no rows;
// a text ending in a line break ends in an empty row.
//
// The text is set, or followed from a text property of an object (`source` and `field`): read in
// C++ on every change, so that a long log is never copied into the script engine, whose collector
// runs more often the more text passes through it.
class ActivityLogLines : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString field READ field WRITE setField NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    explicit ActivityLogLines(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    QString field() const { return m_field; }
    void setField(const QString &field);
    int count() const { return m_rows; }
    QString line(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void textChanged();
    void sourceChanged();
    void countChanged();

private:
    void follow();
    Q_SLOT void readSource();
    static qsizetype lineEnd(const QList<qsizetype> &starts, const QString &text, qsizetype row);

    QPointer<QObject> m_source;
    QString m_field;
    QMetaProperty m_sourceProperty;
    QMetaObject::Connection m_sourceConnection;
    QString m_text;
    // Where each line starts in m_text. Only while a change is reported can there be more lines
    // than rows, or rows past the lines that remain.
    QList<qsizetype> m_starts;
    int m_rows = 0;
};
