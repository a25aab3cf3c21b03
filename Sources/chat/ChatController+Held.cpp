#include "chat/ChatController.h"

#include "chat/ChatStore.h"

#include <QtCore/QPointer>

// Which discussions keep their messages in memory. Where the history is in a database a start reads
// the discussions without their messages; a discussion's messages are read on the store's worker
// when it is shown, and let go again once a few others were used since. The writer's record of what
// is stored (m_chatSessionsWritten) is kept in step on its own thread, so that a discussion's next
// change writes what changed alone.

namespace {

platform::Preferences &heldPreferences()
{
    return platform::Preferences::standard();
}

ChatSession *sessionIn(QList<ChatSession> &sessions, const QString &id)
{
    for (ChatSession &session : sessions)
        if (session.id == id)
            return &session;
    return nullptr;
}

// On the writer's thread: what is stored of the discussion is now known with its messages.
void noteWrittenMessages(QList<ChatSession> &written, const QString &id, const QList<ChatMessage> &messages)
{
    ChatSession *stored = sessionIn(written, id);
    if (stored && !stored->messagesHeld) {
        stored->messages = messages;
        stored->messagesHeld = true;
    }
}

} // namespace

void ChatController::noteChatSessionUsed(const QString &sessionID)
{
    m_chatSessionsUsed.removeAll(sessionID);
    m_chatSessionsUsed.prepend(sessionID);
}

void ChatController::holdChatSessionMessages(const QString &sessionID)
{
    const auto found = std::find_if(m_chatSessions.cbegin(), m_chatSessions.cend(),
                                    [&sessionID](const ChatSession &session) { return session.id == sessionID; });
    if (found == m_chatSessions.cend())
        return;
    noteChatSessionUsed(sessionID);
    if (found->messagesHeld) {
        keepHeldChatSessionsBounded();
        return;
    }
    if (m_chatSessionsReading.contains(sessionID))
        return;
    m_chatSessionsReading.insert(sessionID);
    QPointer<ChatController> self(this);
    // A transcript that hides tool messages needs every message's category: they are looked for
    // here rather than on the window's thread, where a long discussion's messages searched for
    // tool words one by one held it.
    const bool filtered = m_chatCleanViewEnabled || !m_hiddenChatToolIDs.isEmpty();
    m_chatStoreWriter.post([self, sessionID, filtered, written = m_chatSessionsWritten] {
        std::optional<QList<ChatMessage>> messages = ChatStore::readChatSessionMessages(heldPreferences(), sessionID);
        ChatToolCategories categories;
        if (messages) {
            noteWrittenMessages(*written, sessionID, *messages);
            if (filtered)
                categories = chatToolCategoriesOf(*messages);
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, sessionID, messages = std::move(messages), categories = std::move(categories)] {
                if (!self)
                    return;
                self->noteChatToolCategories(categories);
                self->applyChatSessionMessages(sessionID, messages);
            },
            Qt::QueuedConnection);
    });
}

void ChatController::applyWaitingChatSessionChangesNow()
{
    const QStringList waiting = m_chatSessionChangesWaiting.keys();
    for (const QString &sessionID : waiting) {
        std::optional<QList<ChatMessage>> messages;
        m_chatStoreWriter.run([&messages, &sessionID, written = m_chatSessionsWritten] {
            messages = ChatStore::readChatSessionMessages(heldPreferences(), sessionID);
            if (messages)
                noteWrittenMessages(*written, sessionID, *messages);
        });
        applyChatSessionMessages(sessionID, messages);
    }
}

void ChatController::applyChatSessionMessages(const QString &sessionID, const std::optional<QList<ChatMessage>> &messages)
{
    m_chatSessionsReading.remove(sessionID);
    QList<ChatSession> sessions = m_chatSessions;
    ChatSession *session = sessionIn(sessions, sessionID);
    if (!session) {
        m_chatSessionChangesWaiting.remove(sessionID);
        return;
    }
    if (!messages) {
        // Kept for the next read (the discussion shown, another change, the quit).
        if (m_chatSessionChangesWaiting.contains(sessionID))
            qWarning("Quillmere: the messages of a discussion could not be read; its changes wait for them");
        return;
    }
    const qsizetype index = session - sessions.data();
    // Held meanwhile (read twice): what it holds now is newer.
    if (!session->messagesHeld) {
        session->messages = *messages;
        session->messagesHeld = true;
        session->digest = {};
        setChatSessions(sessions);
    }
    noteChatSessionUsed(sessionID);
    const QList<ChatSessionChange> changes = m_chatSessionChangesWaiting.take(sessionID);
    if (!changes.isEmpty())
        publishChatSessionChanges(index, changes);
    keepHeldChatSessionsBounded();
}

void ChatController::keepHeldChatSessionsBounded()
{
    if (!heldPreferences().keepsRecordsInDatabase())
        return;
    const QString active = activeChatSessionID();
    QList<ChatSession> beyond;
    qsizetype kept = 0;
    for (const QString &id : std::as_const(m_chatSessionsUsed)) {
        const auto found = std::find_if(m_chatSessions.cbegin(), m_chatSessions.cend(),
                                        [&id](const ChatSession &session) { return session.id == id; });
        if (found == m_chatSessions.cend() || !found->messagesHeld || found->isDeveloper() || id == active)
            continue;
        if (kept++ >= heldChatSessionLimit)
            beyond.append(*found);
    }
    if (beyond.isEmpty())
        return;
    // Let go only of what the store holds as it is: after the writes asked so far, and only where
    // the last of them was saved.
    QPointer<ChatController> self(this);
    m_chatStoreWriter.post([self, beyond, written = m_chatSessionsWritten] {
        QList<ChatSession> stored;
        for (const ChatSession &session : beyond) {
            ChatSession *writtenSession = sessionIn(*written, session.id);
            if (!writtenSession || !writtenSession->messagesHeld || writtenSession->messages != session.messages)
                continue;
            writtenSession->digest = ChatSessionDigest::of(writtenSession->messages);
            writtenSession->messages = {};
            writtenSession->messagesHeld = false;
            stored.append(session);
        }
        if (stored.isEmpty())
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, stored] {
                if (!self)
                    return;
                QList<ChatSession> sessions = self->m_chatSessions;
                bool changed = false;
                const QString active = self->activeChatSessionID();
                for (const ChatSession &session : stored) {
                    ChatSession *held = sessionIn(sessions, session.id);
                    // Changed since, or shown again: kept.
                    if (!held || !held->messagesHeld || held->messages != session.messages || held->id == active)
                        continue;
                    held->digest = ChatSessionDigest::of(held->messages);
                    held->messages = {};
                    held->messagesHeld = false;
                    changed = true;
                }
                if (changed)
                    self->setChatSessions(sessions);
            },
            Qt::QueuedConnection);
    });
}
