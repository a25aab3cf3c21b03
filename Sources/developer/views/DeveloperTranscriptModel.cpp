/*
 * Presents the developer controller's chat messages as list rows, working out each cell from the
 * stored message when it is read. The state object supplies the messages; the chat object only
 * signals that they may have changed. Both setters connect their source to update(), which hands
 * the current messages to the base class's follow(), and data() then answers from m_messages.
 */
#include "developer/views/DeveloperTranscriptModel.h"

#include "chat/views/ChatLongText.h"
#include "developer/views/DeveloperScreenRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

DeveloperTranscriptModel::DeveloperTranscriptModel(QObject *parent)
    : ChatMessageRowsModel(parent)
{
}

void DeveloperTranscriptModel::setState(DeveloperController *state)
{
    // A false from relink ends the call before connect, so no second connection is made and
    // stateChanged is not emitted.
    if (!m_state.relink(state))
        return;
    if (m_state)
        connect(m_state.get(), &DeveloperController::selectedDeveloperChatSessionIDChanged, this,
                &DeveloperTranscriptModel::update);
    // Runs for a null state as well, and before the signal, so listeners hear of the new state
    // after the rows have been updated.
    update();
    emit stateChanged();
}

void DeveloperTranscriptModel::setChat(ChatController *chat)
{
    if (!m_chat.relink(chat))
        return;
    if (m_chat)
        connect(m_chat.get(), &ChatController::chatSessionsChanged, this, &DeveloperTranscriptModel::update);
    update();
    emit chatChanged();
}

void DeveloperTranscriptModel::update()
{
    // Without a state the list is empty, whatever chat is set.
    follow(m_state ? m_state->developerChatMessages() : QList<ChatMessage>(),
           [](const ChatMessage &now, const ChatMessage &shown) -> std::optional<QList<int>> {
               // nullopt reports an unchanged message; the empty list below follows Qt's
               // dataChanged convention, where no listed roles means all of them.
               if (now.text == shown.text && now.role == shown.role && now.metadata == shown.metadata
                   && now.modelName == shown.modelName && now.pinned == shown.pinned)
                   return std::nullopt;
               return QList<int>{};
           });
}

QVariant DeveloperTranscriptModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and those with a parent before at(), which
    // needs a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case IdRole:
        return message.id.toString(QUuid::WithoutBraces);
    case RoleRole:
        return message.role;
    case KindRole:
        return DeveloperScreenRules::bubbleStyle(message.role).kind;
    case LabelRole:
        return DeveloperScreenRules::bubbleStyle(message.role).label;
    case TintRole:
        return DeveloperScreenRules::bubbleStyle(message.role).tint;
    case ModelNameRole:
        return DeveloperScreenRules::bubbleModelName(message.role, message.modelName.value_or(QString()));
    // The text is cut before bubbleText sees it, so redaction works on the shown beginning rather
    // than the whole message.
    case TextRole:
        // Redacted anew on each read: nothing unredacted is kept for the view.
        return DeveloperScreenRules::bubbleText(message.role, ChatLongText::beginning(message.text));
    case CopyTextRole:
        return message.text;
    case MetadataRole:
        return message.metadata.value_or(QString());
    case TextCutRole:
        return ChatLongText::isLong(message.text);
    // Counts the UTF-16 units of the stored text, not of the part shown.
    case WholeLengthRole:
        return message.text.size();
    case UnreadableRole:
        return message.unreadable;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeveloperTranscriptModel::roleNames() const
{
    // QML delegates bind to these names, so a new role needs an entry here as well as a case in
    // data().
    return {{IdRole, "messageID"},   {RoleRole, "role"},        {KindRole, "kind"},       {LabelRole, "label"},
            {TintRole, "tint"},      {ModelNameRole, "modelName"}, {TextRole, "displayText"},
            {CopyTextRole, "copyText"}, {MetadataRole, "metadata"}, {TextCutRole, "textCut"},
            {WholeLengthRole, "wholeLength"}, {UnreadableRole, "unreadable"}};
}
