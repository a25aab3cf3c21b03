#include "chat/views/ChatTranscriptModel.h"

#include "shell/InstallerViewModel.h"

namespace {

// Whether a row shows the same as before; the id is already known to be the same.
bool sameTranscriptRow(const ChatMessage &left, const ChatMessage &right)
{
    return left.role == right.role && left.text == right.text && left.metadata == right.metadata
        && left.modelName == right.modelName && left.imagePath == right.imagePath && left.pinned == right.pinned;
}

} // namespace

ChatTranscriptModel::ChatTranscriptModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ChatTranscriptModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state, {&InstallerViewModel::chatSessionsChanged, &InstallerViewModel::selectedChatSessionIDChanged,
                                &InstallerViewModel::chatCleanViewEnabledChanged, &InstallerViewModel::hiddenChatToolIDsChanged},
                        this, &ChatTranscriptModel::update))
        return;
    update();
    emit stateChanged();
}

void ChatTranscriptModel::update()
{
    show(m_state ? m_state->visibleChatMessages() : QList<ChatMessage>());
}

void ChatTranscriptModel::show(QList<ChatMessage> messages)
{
    const qsizetype kept = m_messages.size();
    bool samePrefix = messages.size() >= kept;
    for (qsizetype row = 0; samePrefix && row < kept; ++row)
        samePrefix = messages[row].id == m_messages[row].id;
    if (!samePrefix) {
        beginResetModel();
        m_messages = std::move(messages);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < kept; ++row) {
        if (sameTranscriptRow(messages[row], m_messages[row]))
            continue;
        m_messages[row] = messages[row];
        emit dataChanged(index(int(row)), index(int(row)));
    }
    if (messages.size() == kept)
        return;
    beginInsertRows({}, int(kept), int(messages.size() - 1));
    m_messages.append(messages.mid(kept));
    endInsertRows();
}

int ChatTranscriptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatTranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages[index.row()];
    switch (role) {
    case IdRole: return message.id.toString(QUuid::WithoutBraces);
    case MessageRole: return message.role;
    case TextRole: return message.text;
    case ModelNameRole: return message.modelName.value_or(QString());
    case MetadataRole: return message.metadata.value_or(QString());
    case ImagePathRole: return message.imagePath.value_or(QString());
    case PinnedRole: return message.pinned;
    default: return {};
    }
}

QHash<int, QByteArray> ChatTranscriptModel::roleNames() const
{
    return {{IdRole, "messageID"},   {MessageRole, "role"},         {TextRole, "text"},
            {ModelNameRole, "modelName"}, {MetadataRole, "metadata"}, {ImagePathRole, "imagePath"},
            {PinnedRole, "pinned"}};
}
