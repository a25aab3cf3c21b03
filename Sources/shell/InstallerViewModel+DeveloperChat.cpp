#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectStore.h"

// The developer chat sessions: ordinary chat sessions told apart by their id prefix, reached only
// through the active id, the ensure step and the transcript below.

QString InstallerViewModel::activeDeveloperChatSessionID() const
{
    if (!m_selectedDeveloperChatSessionID.isEmpty())
        for (const ChatSession &session : m_chatSessions)
            if (session.id == m_selectedDeveloperChatSessionID)
                return session.id;
    for (const ChatSession &session : m_chatSessions)
        if (session.id.startsWith(ChatSession::developerIDPrefix))
            return session.id;
    return {};
}

void InstallerViewModel::ensureDeveloperChatSession()
{
    ensureRecordsRestored();
    const QString active = activeDeveloperChatSessionID();
    if (!active.isEmpty()) {
        // A stale selection stays: the active id falls back to the first developer session anyway.
        if (m_selectedDeveloperChatSessionID.isEmpty())
            setSelectedDeveloperChatSessionID(active);
        return;
    }
    const ChatSession session = ChatSession::developerFresh();
    QList<ChatSession> sessions = m_chatSessions;
    sessions.prepend(session);
    setChatSessions(sessions);
    persistChatSessions();
    setSelectedDeveloperChatSessionID(session.id);
}

QList<ChatMessage> InstallerViewModel::developerChatMessages() const
{
    const QString active = activeDeveloperChatSessionID();
    for (const ChatSession &session : m_chatSessions)
        if (session.id == active)
            return session.messages;
    return {};
}

void InstallerViewModel::setDeveloperChatMessages(const QList<ChatMessage> &messages)
{
    ensureDeveloperChatSession();
    changeChatSession(activeDeveloperChatSessionID(), [&messages](ChatSession &session) { session.messages = messages; });
}

void InstallerViewModel::storeSelectedDeveloperChatSession()
{
    platform::Preferences::standard().set(DeveloperProjectStore::selectedChatSessionKey, m_selectedDeveloperChatSessionID);
}
