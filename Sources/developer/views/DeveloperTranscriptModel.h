#pragma once

#include "chat/ChatController.h"
#include "chat/ChatMessage.h"
#include "chat/views/ChatMessageRowsModel.h"
#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"

#include <QtQml/qqmlregistration.h>

// The developer transcript's rows: the messages of the active developer session. A message added at
// the end inserts one row and a changed message changes its row, so a long session is not rebuilt
// as it grows; another session resets the rows.
class DeveloperTranscriptModel : public ChatMessageRowsModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    // The chat, whose session list holds the developer sessions.
    Q_PROPERTY(ChatController *chat READ chat WRITE setChat NOTIFY chatChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        RoleRole,
        KindRole,      // "user", "error" or "agent"
        LabelRole,
        TintRole,      // the palette role of the label and the frame
        ModelNameRole, // empty when none is shown
        TextRole,      // what the body shows: a long message's beginning (see ChatLongText)
        CopyTextRole,  // the stored text; redacted when copied
        MetadataRole,
        TextCutRole,   // whether the body shows the beginning of a longer message
        WholeLengthRole,
        UnreadableRole, // a stored message that cannot be read: one plain line, no recovery
    };

    explicit DeveloperTranscriptModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    ChatController *chat() const { return m_chat.get(); }
    void setChat(ChatController *chat);
    void update();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();
    void chatChanged();

private:
    FollowedObject<DeveloperController> m_state{this};
    FollowedObject<ChatController> m_chat{this};
};
