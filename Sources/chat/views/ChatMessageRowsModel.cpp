/*
 * Compares a new message list with the shown one by id and turns the difference into either a
 * reset or row changes followed by one insertion.
 */
#include "chat/views/ChatMessageRowsModel.h"

void ChatMessageRowsModel::follow(QList<ChatMessage> messages, const ChangedRoles &changedRoles)
{
    const qsizetype kept = m_messages.size();
    bool samePrefix = messages.size() >= kept;
    for (qsizetype row = 0; samePrefix && row < kept; ++row)
        samePrefix = messages[row].id == m_messages[row].id;
    // Shown ids 1, 2, 3 against 1, 3 fail on size; 1, 3, 2 fail at the second row.
    if (!samePrefix) {
        beginResetModel();
        m_messages = std::move(messages);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < kept; ++row) {
        const std::optional<QList<int>> roles = changedRoles(messages[row], m_messages[row]);
        if (!roles)
            continue;
        m_messages[row] = messages[row];
        emit dataChanged(index(int(row)), index(int(row)), *roles);
    }
    if (messages.size() == kept)
        return;
    // The range is inclusive: 3 kept and 5 new insert rows 3 to 4.
    beginInsertRows({}, int(kept), int(messages.size() - 1));
    m_messages.append(messages.mid(kept));
    endInsertRows();
}
