#include "chat/ChatController.h"

#include "chat/ChatStore.h"

#include <QtCore/QDateTime>

// The conversation state: which session is active, and the members every chat change goes
// through. Each change is stored whole, once, by the store's writer on its worker (ChatStore);
// nothing is written implicitly.

namespace {

platform::Preferences &chatPreferences()
{
    return platform::Preferences::standard();
}

qsizetype chatSessionIndex(const QList<ChatSession> &sessions, const QString &sessionID)
{
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&sessionID](const ChatSession &session) { return session.id == sessionID; });
    return found == sessions.cend() ? -1 : found - sessions.cbegin();
}

} // namespace

QList<ChatSession> ChatController::normalChatSessions() const
{
    QList<ChatSession> sessions;
    for (const ChatSession &session : m_chatSessions)
        if (session.isNormal())
            sessions.append(session);
    return sessions;
}

QString ChatController::activeChatSessionID() const
{
    const ChatSession *first = nullptr;
    for (const ChatSession &session : m_chatSessions) {
        if (!session.isNormal())
            continue;
        if (!m_selectedChatSessionID.isEmpty() && session.id == m_selectedChatSessionID)
            return session.id;
        if (!first)
            first = &session;
    }
    return first ? first->id : ChatSession::fallbackActiveID;
}

std::optional<ChatSession> ChatController::selectedChatSession() const
{
    const QString active = activeChatSessionID();
    for (const ChatSession &session : m_chatSessions)
        if (session.id == active)
            return session;
    return std::nullopt;
}

std::optional<ChatProject> ChatController::activeChatProject() const
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session || !session->projectID)
        return std::nullopt;
    for (const ChatProject &project : m_chatProjects)
        if (project.id == *session->projectID)
            return project;
    return std::nullopt;
}

QList<ChatMessage> ChatController::chatMessages() const
{
    const std::optional<ChatSession> session = selectedChatSession();
    return session ? session->messages : QList<ChatMessage>{};
}

void ChatController::setChatMessages(const QList<ChatMessage> &messages)
{
    updateSelectedChatSession([messages](ChatSession &session) { session.messages = messages; });
}

void ChatController::updateSelectedChatSession(const std::function<void(ChatSession &)> &change)
{
    m_core.ensureRecordsRestored();
    changeChatSession(activeChatSessionID(), change);
}

void ChatController::appendChatMessage(const ChatMessage &message, const QString &sessionID)
{
    changeChatSession(sessionID, [message](ChatSession &session) { session.messages.append(message); });
}

void ChatController::changeChatSession(const QString &sessionID, const ChatSessionChange &change)
{
    m_core.ensureRecordsRestored();
    const qsizetype index = chatSessionIndex(m_chatSessions, sessionID);
    if (index < 0)
        return;
    // The change may read or change the messages: a discussion held without them waits for them,
    // read on the store's worker, so that the window never waits for the writer.
    if (!m_chatSessions.at(index).messagesHeld) {
        m_chatSessionChangesWaiting[sessionID].append(change);
        holdChatSessionMessages(sessionID);
        return;
    }
    publishChatSessionChanges(index, {change});
}

void ChatController::changeChatSessionFields(const QString &sessionID, const ChatSessionChange &change)
{
    m_core.ensureRecordsRestored();
    const qsizetype index = chatSessionIndex(m_chatSessions, sessionID);
    if (index >= 0)
        publishChatSessionChanges(index, {change});
}

void ChatController::publishChatSessionChanges(qsizetype index, const QList<ChatSessionChange> &changes)
{
    // The change and the session's new time are published together and stored once: with a long
    // conversation each publication has every view of it look the list over again.
    QList<ChatSession> sessions = m_chatSessions;
    for (const ChatSessionChange &change : changes)
        change(sessions[index]);
    sessions[index].updatedAt = platform::ReferenceDate::now();
    setChatSessions(sessions);
    persistChatSessions();
}

void ChatController::openOpenClawChat()
{
    if (m_selectedChatSessionID.isEmpty()) {
        const QList<ChatSession> normal = normalChatSessions();
        if (!normal.isEmpty())
            setSelectedChatSessionID(normal.constFirst().id);
    }
    m_core.setScreen(Navigation::Screen::Chat);
}

// Each write takes the value as it is now (a shared copy) and the store it goes to, and ends by
// writing the preferences file, so that neither the coding nor the file lands on the UI thread.
// Each write takes the value as it is now (a shared copy) and the store it goes to, and ends by
// writing the preferences file, so that neither the coding nor the file lands on the UI thread.
void ChatController::persistChatSessions()
{
    m_chatStoreWriter.schedule(QStringLiteral("sessions"), [&preferences = chatPreferences(), sessions = m_chatSessions,
                                                            written = m_chatSessionsWritten,
                                                            unsaved = m_chatSessionsUnsaved] {
        // What the database did not take is written whole with the next change.
        const bool saved = ChatStore::persistChatSessions(preferences, sessions, *written);
        preferences.sync();
        if (saved)
            *written = sessions;
        else
            written->clear();
        unsaved->store(!saved);
    });
}

void ChatController::persistChatProjects()
{
    m_chatStoreWriter.schedule(QStringLiteral("projects"), [&preferences = chatPreferences(), projects = m_chatProjects] {
        ChatStore::persistChatProjects(preferences, projects);
        preferences.sync();
    });
}

void ChatController::persistChatProjectMemories()
{
    m_chatStoreWriter.schedule(QStringLiteral("memories"),
                               [&preferences = chatPreferences(), memories = m_chatProjectMemories] {
                                   ChatStore::persistChatProjectMemories(preferences, memories);
                                   preferences.sync();
                               });
}

void ChatController::persistChatSavedNotes()
{
    m_chatStoreWriter.schedule(QStringLiteral("notes"), [&preferences = chatPreferences(), notes = m_chatSavedNotes] {
        ChatStore::persistChatSavedNotes(preferences, notes);
        preferences.sync();
    });
}

void ChatController::flushChatStore()
{
    applyWaitingChatSessionChangesNow();
    m_chatStoreWriter.flush();
    // A write that failed (a full disk, a locked database) is tried once more before the end.
    if (m_chatSessionsUnsaved->load()) {
        persistChatSessions();
        m_chatStoreWriter.flush();
    }
    // And every other store's record files and the settings, while the application still exists.
    chatPreferences().sync();
}

void ChatController::storeSelectedChatSession()
{
    ChatStore::persistSelectedChatSession(chatPreferences(), m_selectedChatSessionID);
    holdChatSessionMessages(activeChatSessionID());
}
