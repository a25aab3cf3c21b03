/*
 * Serves the selected discussion's visible messages as list rows and keeps them in step with the
 * chat controller. Controller signals lead to update(), which hands the new message list to the
 * base class's follow() with a rule saying which roles of a row have changed. data() then answers
 * from m_messages, working out cut text, image facts and tool labels on request. Formatted replies
 * go through rendered(), which keeps results by message id and moves longer texts to a worker,
 * announcing the row when the result arrives.
 */
#include "chat/views/ChatTranscriptModel.h"

#include "chat/views/ChatLongText.h"
#include "chat/views/ChatRenderedText.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

namespace {

// Whether a row shows the same as before, its pin aside; the id is already known to be the same.
bool sameTranscriptRowContent(const ChatMessage &left, const ChatMessage &right)
{
    // These are the fields whose change makes the whole row be read again; the pin is compared
    // separately in update().
    return left.role == right.role && left.text == right.text && left.metadata == right.metadata
        && left.modelName == right.modelName && left.imagePath == right.imagePath;
}

} // namespace

ChatTranscriptModel::ChatTranscriptModel(QObject *parent)
    : ChatMessageRowsModel(parent)
{
}

void ChatTranscriptModel::setState(ChatController *state)
{
    // These signals can change which messages are visible, so each one runs update() in full.
    if (!m_state.relink(state, {&ChatController::chatSessionsChanged, &ChatController::selectedChatSessionIDChanged,
                                &ChatController::chatCleanViewEnabledChanged, &ChatController::hiddenChatToolIDsChanged},
                        this, &ChatTranscriptModel::update))
        return;
    update();
    emit stateChanged();
}

void ChatTranscriptModel::update()
{
    // With no controller an empty list is followed, which leaves no rows behind.
    follow(m_state ? m_state->visibleChatMessages() : QList<ChatMessage>(),
           [](const ChatMessage &now, const ChatMessage &shown) -> std::optional<QList<int>> {
               // No value means the row is unchanged, and an empty role list follows Qt's
               // dataChanged convention that every role may differ. Toggling only the pin yields
               // {PinnedRole}, while an edited text yields the empty list.
               const bool sameContent = sameTranscriptRowContent(now, shown);
               if (sameContent && now.pinned == shown.pinned)
                   return std::nullopt;
               // A pin alone leaves a formatted reply as it is shown.
               return sameContent ? QList<int>{PinnedRole} : QList<int>{};
           });
}

QVariant ChatTranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages[index.row()];
    switch (role) {
    case IdRole: return message.id.toString(QUuid::WithoutBraces);
    case MessageRole: return message.role;
    case TextRole: return ChatLongText::beginning(message.text);
    // A missing optional becomes an empty string, so the view gets a string in every case.
    case ModelNameRole: return message.modelName.value_or(QString());
    case MetadataRole: return message.metadata.value_or(QString());
    case ImagePathRole: return message.imagePath.value_or(QString());
    case ImageSourceRole: {
        const QString path = message.imagePath.value_or(QString());
        // The file is probed at each request, so a path whose image is missing or unreadable gives
        // an empty address.
        return !path.isEmpty() && QImageReader(path).canRead() ? QUrl::fromLocalFile(path) : QUrl();
    }
    case ImageLoadsAtOnceRole: {
        // The limit is 524288 bytes, and a file of exactly that size still counts as small. A
        // missing file or empty path answers false.
        constexpr qint64 smallImageBytes = 512 * 1024;
        const QFileInfo file(message.imagePath.value_or(QString()));
        return file.isFile() && file.size() <= smallImageBytes;
    }
    case PinnedRole: return message.pinned;
    case ToolTitleRole:
    case ToolIconRole: {
        // User and error messages carry no tool label, and without a controller there is nothing
        // to ask.
        if (!m_state || message.role == QLatin1String("user") || message.role == QLatin1String("error"))
            return QString();
        const std::optional<ChatToolVisibilityOption> option = m_state->chatToolOption(message);
        return !option ? QString() : role == ToolTitleRole ? option->title : option->systemImage;
    }
    case RenderedRole: return rendered(index.row());
    case TextCutRole: return ChatLongText::isLong(message.text);
    // This is the size of the whole text in UTF-16 units, not of the beginning that TextRole
    // gives.
    case WholeLengthRole: return message.text.size();
    case UnreadableRole: return message.unreadable;
    default: return {};
    }
}

QHash<int, QByteArray> ChatTranscriptModel::roleNames() const
{
    return {{IdRole, "messageID"},   {MessageRole, "role"},         {TextRole, "text"},
            {ModelNameRole, "modelName"}, {MetadataRole, "metadata"}, {ImagePathRole, "imagePath"}, {ImageSourceRole, "imageSource"},
            {ImageLoadsAtOnceRole, "imageLoadsAtOnce"},
            {PinnedRole, "pinned"},       {ToolTitleRole, "toolTitle"}, {ToolIconRole, "toolIcon"},
            {RenderedRole, "rendered"},  {TextCutRole, "textCut"},     {WholeLengthRole, "wholeLength"},
            {UnreadableRole, "unreadable"}};
}

QStringList ChatTranscriptModel::rendered(int row) const
{
    const ChatMessage &message = m_messages[row];
    if (message.role == QLatin1String("user") || message.role == QLatin1String("error"))
        return {};
    // A long message is rendered as far as the transcript shows it.
    const QString shown = ChatLongText::beginning(message.text);
    // The hash covers only the text shown, so a stored result is used again until that part
    // changes, and an edited message is rendered anew under the same id.
    const size_t textHash = qHash(shown);
    const auto known = m_rendered.constFind(message.id);
    if (known != m_rendered.cend() && known->textHash == textHash)
        return known->chunks;
    // Text up to the limit is rendered within the call, so its chunks are there on the first
    // request.
    if (shown.size() <= ChatRenderedText::inlineLimit) {
        QStringList chunks = ChatRenderedText::render(shown);
        m_rendered.insert(message.id, {textHash, chunks});
        return chunks;
    }
    // One worker per message at a time: requests made while it runs get an empty list and start no
    // second one.
    if (m_rendering.contains(message.id))
        return {};
    m_rendering.insert(message.id);
    const QUuid id = message.id;
    // data() is const, but the answer has to emit dataChanged from this model, which needs a
    // non-const object.
    auto *self = const_cast<ChatTranscriptModel *>(this);
    WorkerCall::whenAnswered(self, WorkerCall::start(*QThreadPool::globalInstance(),
                                                     [shown] { return ChatRenderedText::render(shown); }),
                             [self, id, textHash](const QStringList &chunks) {
                                 // Both records are updated before dataChanged, because a view may
                                 // ask again from within that signal. If the text changed during
                                 // the work, the old hash no longer matches and that request
                                 // renders the new text.
                                 self->m_rendering.remove(id);
                                 self->m_rendered.insert(id, {textHash, chunks});
                                 // The row is looked up by id because rows may have moved or been
                                 // reset since the work began. If the message is no longer listed,
                                 // no row is announced and the result just stays stored.
                                 for (qsizetype at = 0; at < self->m_messages.size(); ++at) {
                                     if (self->m_messages[at].id != id)
                                         continue;
                                     const QModelIndex changed = self->index(int(at));
                                     emit self->dataChanged(changed, changed, {RenderedRole});
                                 }
                             });
    return {};
}
