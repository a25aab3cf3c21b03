#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The palette every screen draws with: nine named colours, eight of which follow the window's
// light or dark appearance; the accent is the same in both. The window sets `appearance`, and
// every binding to a colour follows it, so a change recolours the whole window at once.
class UI : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "light" draws the light appearance; any other value (the default "dark", an empty or an
    // unknown one) draws the dark one.
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)

    Q_PROPERTY(QColor bg READ bg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor bg2 READ bg2 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor card READ card NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cardSoft READ cardSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor text READ text NOTIFY appearanceChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor line READ line NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lineSoft READ lineSoft NOTIFY appearanceChanged)

    // The system's named colours, as macOS draws them in each appearance: statuses (green ready,
    // orange attention, red failure) and the marks of model families and fits.
    Q_PROPERTY(QColor green READ green NOTIFY appearanceChanged)
    Q_PROPERTY(QColor blue READ blue NOTIFY appearanceChanged)
    Q_PROPERTY(QColor orange READ orange NOTIFY appearanceChanged)
    Q_PROPERTY(QColor red READ red NOTIFY appearanceChanged)
    Q_PROPERTY(QColor purple READ purple NOTIFY appearanceChanged)
    Q_PROPERTY(QColor yellow READ yellow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray READ gray NOTIFY appearanceChanged)
    Q_PROPERTY(QColor teal READ teal NOTIFY appearanceChanged)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY appearanceChanged)

    // The font family for text set in the rounded design; the system font where this system has
    // no rounded face. Text in the plain system font leaves its family unset.
    Q_PROPERTY(QString roundedFamily READ roundedFamily CONSTANT)

public:
    explicit UI(QObject *parent = nullptr);

    static UI *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QString appearance() const { return m_appearance; }
    void setAppearance(const QString &appearance);
    bool isDark() const { return m_dark; }

    QColor bg() const;
    QColor bg2() const;
    QColor card() const;
    QColor cardSoft() const;
    QColor accent() const;
    QColor text() const;
    QColor muted() const;
    QColor line() const;
    QColor lineSoft() const;

    QColor green() const;
    QColor blue() const;
    QColor orange() const;
    QColor red() const;
    QColor purple() const;
    QColor yellow() const;
    QColor gray() const;
    QColor teal() const;
    QColor indigo() const;

    QString roundedFamily() const;

signals:
    void appearanceChanged();

private:
    QColor adaptive(const QColor &light, const QColor &dark) const { return m_dark ? dark : light; }

    QString m_appearance = QStringLiteral("dark");
    bool m_dark = true;
};
