#pragma once

#include "chat/views/ChatTranscriptActions.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

// The pages of one message, whole, for the viewer of a long message: its text with secrets masked,
// cut into pages of a few thousand characters (see ChatLongText), so that a list lays out only the
// pages on view. The masking and the cutting run on a worker; the rows come when they are done.
class ChatWholeMessageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // Finds the message by its id, in the discussion the actions serve.
    Q_PROPERTY(ChatTranscriptActions *actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(QString messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    // While the pages are being made.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The whole message's length in characters, as stored.
    Q_PROPERTY(qsizetype wholeLength READ wholeLength NOTIFY messageIDChanged)

public:
    enum Role {
        PageRole = Qt::UserRole + 1,
    };

    explicit ChatWholeMessageModel(QObject *parent = nullptr);

    ChatTranscriptActions *actions() const { return m_actions; }
    void setActions(ChatTranscriptActions *actions);
    QString messageID() const { return m_messageID; }
    void setMessageID(const QString &messageID);
    bool loading() const { return m_loading; }
    qsizetype wholeLength() const { return m_wholeLength; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void actionsChanged();
    void messageIDChanged();
    void loadingChanged();

private:
    void load();

    QPointer<ChatTranscriptActions> m_actions;
    QString m_messageID;
    qsizetype m_wholeLength = 0;
    bool m_loading = false;
    // Counts the loads, so that an answer for a message no longer asked for is dropped.
    int m_generation = 0;
    QString m_text;
    QList<qsizetype> m_starts;
};
