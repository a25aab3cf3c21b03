#pragma once

#include "chat/ChatMessage.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <functional>
#include <optional>

// A list model over chat messages that follows a new transcript with the fewest signals: a message
// added at the end inserts its row and a changed message changes its row, so a long conversation is
// not rebuilt as it grows; anything else (another discussion, a removed message) resets the rows.
class ChatMessageRowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_messages.size());
    }

protected:
    // For a row whose message kept its id: nothing when it shows the same, else the roles that
    // changed (empty for all of them).
    using ChangedRoles = std::function<std::optional<QList<int>>(const ChatMessage &now, const ChatMessage &shown)>;

    void follow(QList<ChatMessage> messages, const ChangedRoles &changedRoles);

    QList<ChatMessage> m_messages;
};
