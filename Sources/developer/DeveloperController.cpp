#include "developer/DeveloperController.h"

#include "developer/DeveloperProjectStore.h"
#include "platform/Preferences.h"

#include <QtCore/QDir>

DeveloperController::DeveloperController(ApplicationCore &core, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_developerProjectPath(QDir::homePath() + QStringLiteral("/.openclaw/workspace"))
    , m_core(core)
    , m_dependencies(std::move(dependencies))
{
}

// The developer chat sessions: ordinary chat sessions of the chat's list, told apart by their id
// prefix, reached only through the active id, the ensure step and the transcript below.

QString DeveloperController::activeDeveloperChatSessionID() const
{
    const QList<ChatSession> sessions = m_dependencies.chatSessions();
    if (!m_selectedDeveloperChatSessionID.isEmpty())
        for (const ChatSession &session : sessions)
            if (session.id == m_selectedDeveloperChatSessionID)
                return session.id;
    for (const ChatSession &session : sessions)
        if (session.id.startsWith(ChatSession::developerIDPrefix))
            return session.id;
    return {};
}

void DeveloperController::ensureDeveloperChatSession()
{
    m_core.ensureRecordsRestored();
    const QString active = activeDeveloperChatSessionID();
    if (!active.isEmpty()) {
        // A stale selection stays: the active id falls back to the first developer session anyway.
        if (m_selectedDeveloperChatSessionID.isEmpty())
            setSelectedDeveloperChatSessionID(active);
        return;
    }
    const ChatSession session = ChatSession::developerFresh();
    m_dependencies.prependChatSession(session);
    setSelectedDeveloperChatSessionID(session.id);
}

QList<ChatMessage> DeveloperController::developerChatMessages() const
{
    const QString active = activeDeveloperChatSessionID();
    for (const ChatSession &session : m_dependencies.chatSessions())
        if (session.id == active)
            return session.messages;
    return {};
}

void DeveloperController::setDeveloperChatMessages(const QList<ChatMessage> &messages)
{
    ensureDeveloperChatSession();
    m_dependencies.changeChatSession(activeDeveloperChatSessionID(), [&messages](ChatSession &session) { session.messages = messages; });
}

// Each stored preference is written back by its field's observer; the state object restores them.

void DeveloperController::storeSelectedDeveloperChatSession()
{
    platform::Preferences::standard().set(DeveloperProjectStore::selectedChatSessionKey, m_selectedDeveloperChatSessionID);
}

void DeveloperController::storeDeveloperProjectName()
{
    platform::Preferences::standard().set(DeveloperProjectStore::projectNameKey, m_developerProjectName);
}

void DeveloperController::storeDeveloperFreshContext()
{
    platform::Preferences::standard().set(DeveloperProjectStore::freshContextKey, m_developerFreshContextEnabled);
}

void DeveloperController::storeDeveloperProjectsPanelVisible()
{
    platform::Preferences::standard().set(DeveloperProjectStore::projectsPanelVisibleKey, m_developerProjectsPanelVisible);
}
