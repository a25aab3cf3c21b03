/*
 * Gathers what the chat remembers, as lines of text, and holds the actions that change it. A
 * discussion inside a project uses that project's notes, and one outside uses the saved notes
 * shared by such chats; the session's projectID decides which. Readers put notes, pins and recent
 * messages together from the controller's members. Writers build a new value, pass it to the
 * setter and then ask for it to be stored, in that order, because the persist methods copy the
 * member as it stands.
 */
#include "chat/ChatController.h"

#include "chat/ChatTextRules.h"
#include "platform/UserCharacters.h"

// The chat's small, user-visible memory. Built from the stored records on demand; no model is
// asked, and every refusal is silent or a notice in the conversation.

namespace {

constexpr qsizetype projectMemoryLimit = 30;
constexpr qsizetype visibleMemoryLimit = 6;

bool isExchange(const ChatMessage &message)
{
    return message.role == QLatin1String("user") || message.role == QLatin1String("assistant");
}

// The last `count` user and assistant messages, oldest first.
QList<ChatMessage> lastExchanges(const QList<ChatMessage> &messages, qsizetype count)
{
    // Walked from the newest message back, so the count is met without reading a long conversation
    // whole; prepending restores the reading order.
    QList<ChatMessage> found;
    for (auto message = messages.crbegin(); message != messages.crend() && found.size() < count; ++message)
        if (isExchange(*message))
            found.prepend(*message);
    return found;
}

QString speakerLine(const ChatMessage &message, int take, int keep)
{
    return ChatTextRules::speakerLabel(message.role) + QStringLiteral(": ") + ChatTextRules::oneLineClip(message.text, take, keep);
}

} // namespace

// Builds the project's context for one discussion, section by section: title, brief, notes, pins,
// then the related discussions. It is empty for a session that is unknown, has no project, or
// names a project that is no longer in the list.
QString ChatController::chatProjectContext(const QString &sessionID) const
{
    const auto session = std::find_if(m_chatSessions.cbegin(), m_chatSessions.cend(),
                                      [&sessionID](const ChatSession &candidate) { return candidate.id == sessionID; });
    if (session == m_chatSessions.cend() || !session->projectID)
        return {};
    const QString &projectID = *session->projectID;
    const auto project = std::find_if(m_chatProjects.cbegin(), m_chatProjects.cend(),
                                      [&projectID](const ChatProject &candidate) { return candidate.id == projectID; });
    if (project == m_chatProjects.cend())
        return {};

    QStringList lines{QStringLiteral("Project context: ") + project->title,
                      QStringLiteral("The current chat belongs to this Quillmere project. Treat chats in the same project as related work.")};
    const QString brief = project->brief.trimmed();
    if (!brief.isEmpty())
        lines.append(QStringLiteral("Project brief: ") + brief);
    const QStringList notes = m_chatProjectMemories.value(projectID);
    if (!notes.isEmpty()) {
        lines.append(QStringLiteral("Project memory notes:"));
        // New notes are appended, so the last eight are the newest: of 30 notes those from index
        // 22 on are taken. With fewer than eight the start is held at 0.
        for (const QString &note : notes.mid(std::max<qsizetype>(0, notes.size() - 8)))
            lines.append(QStringLiteral("- ") + note);
    }
    const QStringList pins = pinnedMessages(projectID);
    if (!pins.isEmpty()) {
        lines.append(QStringLiteral("Pinned project messages:"));
        // first() requires a length within the list, hence the min. Pins come in the order of the
        // sessions, not by age, and include those of the current discussion.
        for (const QString &pin : pins.first(std::min<qsizetype>(pins.size(), 8)))
            lines.append(QStringLiteral("- ") + pin);
    }
    // Pointers spare copying whole sessions; they stay valid because m_chatSessions does not
    // change during this const method.
    QList<const ChatSession *> related;
    for (const ChatSession &candidate : m_chatSessions)
        if (candidate.projectID == projectID && candidate.id != sessionID)
            related.append(&candidate);
    // Newest first, so that the cut to five below keeps the discussions used last; equal times
    // keep their order in the list.
    std::stable_sort(related.begin(), related.end(),
                     [](const ChatSession *a, const ChatSession *b) { return a->updatedAt > b->updatedAt; });
    for (const ChatSession *other : related.first(std::min<qsizetype>(related.size(), 5))) {
        // Read without the discussion's messages: its digest knows its last exchange.
        const std::optional<ChatMessage> last = other->lastExchange();
        const QString summary = last ? ChatTextRules::oneLineClip(last->text, 360, 180) : QString();
        lines.append(QStringLiteral("- ") + other->title + (summary.isEmpty() ? QString() : QStringLiteral(": ") + summary));
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ChatController::pinnedMessages(const QString &projectID) const
{
    QStringList lines;
    for (const ChatSession &session : m_chatSessions) {
        // A session without a project holds an empty optional, which equals no project id, so it
        // is passed over here.
        if (session.projectID != projectID)
            continue;
        for (const ChatMessage &message : session.pinnedMessages())
                lines.append(session.title + QStringLiteral(" · ") + speakerLine(message, 360, 180));
    }
    return lines;
}

QStringList ChatController::activeProjectMemoryNotes() const
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session || !session->projectID)
        return {};
    return m_chatProjectMemories.value(*session->projectID);
}

QString ChatController::activeMemoryScopeLabel() const
{
    const std::optional<ChatProject> project = activeChatProject();
    return project ? QStringLiteral("Project memory · ") + project->title : QStringLiteral("Chat memory");
}

QStringList ChatController::chatMemoryPreview() const
{
    if (!m_chatMemoryEnabled)
        return {};
    // The order matters for the cut at the end, which drops lines from the front: notes go first,
    // then pins, and the recent messages stay. With 5 notes, 1 pin and 4 messages there are 10
    // lines, and the last 6 are the fifth note, the pin and the 4 messages.
    QStringList lines = activeProjectMemoryNotes();
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session || !session->projectID)
        lines.append(m_chatSavedNotes);
    if (session) {
        for (const ChatMessage &message : session->messages)
            if (message.pinned)
                lines.append(QStringLiteral("Pinned · ") + speakerLine(message, 280, 140));
        for (const ChatMessage &message : lastExchanges(session->messages, 4))
            lines.append(speakerLine(message, 220, 110));
    }
    return lines.size() > visibleMemoryLimit ? lines.last(visibleMemoryLimit) : lines;
}

void ChatController::toggleChatMessagePin(const ChatMessage &message)
{
    // The change may run later, once the discussion's messages have been read, so it carries the
    // id alone and looks the message up in the list as it is then.
    updateSelectedChatSession([id = message.id](ChatSession &session) {
        const auto found = std::find_if(session.messages.begin(), session.messages.end(),
                                        [&id](const ChatMessage &candidate) { return candidate.id == id; });
        // One that could not be read is never written: a pin would not last.
        if (found != session.messages.end() && !found->unreadable)
            found->pinned = !found->pinned;
    });
}

void ChatController::appendProjectMemoryNote(const QString &projectID, const QString &note)
{
    m_core.ensureRecordsRestored();
    QStringList notes = m_chatProjectMemories.value(projectID);
    // Only an exactly equal text counts as a duplicate; the note already there keeps its place and
    // nothing is written.
    if (notes.contains(note))
        return;
    notes.append(note);
    // The oldest notes give way: adding a 31st drops the first.
    if (notes.size() > projectMemoryLimit)
        notes = notes.last(projectMemoryLimit);
    ProjectMemories memories = m_chatProjectMemories;
    memories.insert(projectID, notes);
    setChatProjectMemories(memories);
    persistChatProjectMemories();
}

void ChatController::summarizeCurrentChatIntoProjectMemory()
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session || !session->projectID) {
        appendChatSystemMessageOnce(QStringLiteral("Move this discussion into a project before saving a project summary."));
        return;
    }
    QStringList lines;
    for (const ChatMessage &message : lastExchanges(session->messages, 12))
        lines.append(speakerLine(message, 360, 180));
    if (lines.isEmpty()) {
        appendChatSystemMessageOnce(QStringLiteral("No chat content to summarize yet."));
        return;
    }
    // The 700 characters cover the heading and all the lines together. The lines run oldest first,
    // so when they are too long it is the latest messages that are cut.
    const QString summary = platform::UserCharacters::first(
        QStringLiteral("Summary · ") + session->title + QStringLiteral(": ") + lines.join(QStringLiteral(" | ")), 700);
    appendProjectMemoryNote(*session->projectID, summary);
    appendChatSystemMessageOnce(QStringLiteral("Summary saved to project memory."));
}

void ChatController::saveChatMessageAsNote(const ChatMessage &message)
{
    m_core.ensureRecordsRestored();
    QString text = message.text;
    // A note is listed as a single line, so line breaks become spaces; a message of nothing but
    // white space is then empty and is not saved.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty())
        return;
    const QString note = platform::UserCharacters::first(text, 220);
    const std::optional<ChatSession> session = selectedChatSession();
    if (session && session->projectID) {
        // The project branch has its duplicate check inside appendProjectMemoryNote; the saved
        // notes are checked here.
        appendProjectMemoryNote(*session->projectID, note);
    } else if (!m_chatSavedNotes.contains(note)) {
        setChatSavedNotes(m_chatSavedNotes + QStringList{note});
        persistChatSavedNotes();
    }
    appendChatSystemMessageOnce(activeChatProject() ? QStringLiteral("Saved to project memory.") : QStringLiteral("Saved to chat memory."));
}

void ChatController::forgetChatMemory()
{
    m_core.ensureRecordsRestored();
    const std::optional<ChatSession> session = selectedChatSession();
    if (session && session->projectID) {
        ProjectMemories memories = m_chatProjectMemories;
        // Only the active discussion's scope is emptied: other projects keep their notes, and pins
        // stay because they belong to the messages.
        memories.insert(*session->projectID, {});
        setChatProjectMemories(memories);
        persistChatProjectMemories();
    } else {
        setChatSavedNotes({});
        persistChatSavedNotes();
    }
    // One flag serves every scope, so chatMemoryPreview is empty for all discussions until memory
    // is enabled again.
    setChatMemoryEnabled(false);
    appendChatSystemMessageOnce(activeChatProject() ? QStringLiteral("Project memory cleared and paused.")
                                                    : QStringLiteral("Chat memory cleared and paused."));
}

void ChatController::editChatMessage(const ChatMessage &message)
{
    if (m_chatIsSending)
        return;
    // Fills the composer and leaves the conversation untouched. A message without an image clears
    // the one attached before, so it cannot go out with the edited text.
    setChatInput(message.text);
    setChatImagePath(message.imagePath.value_or(QString()));
}

void ChatController::sendChatMessageToChannel(const ChatMessage &message)
{
    // Nothing is sent from here: the text is copied, and the user picks the channel on the screen
    // that opens.
    m_core.copyText(message.text);
    m_core.setScreen(Navigation::Screen::ChannelSetup);
    appendChatSystemMessageOnce(QStringLiteral("Message copied. Pick a connected channel to send it."));
}
