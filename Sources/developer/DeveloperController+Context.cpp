/*
 * Feeds the controller's own git status, chat messages and project path to the request helpers,
 * which shape them into what a developer request carries. Session and image changes go on to the
 * chat controller instead.
 */
#include "developer/DeveloperController.h"

#include "chat/ChatController.h"
#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperRequestContext.h"

// What a developer request carries: the git state, the last turns, the image and the project folder.

void DeveloperController::updateDeveloperChatSession(const std::function<void(ChatSession &)> &change)
{
    // The active session's id is read only after this call, so that the change lands in a session
    // that exists.
    ensureDeveloperChatSession();
    m_chat.changeChatSession(activeDeveloperChatSessionID(), change);
}

void DeveloperController::attachDeveloperImage(const QString &path)
{
    // An empty path leaves an image already attached in place; continueDeveloperAfterTimeout
    // clears it through the chat controller.
    if (!path.isEmpty())
        m_chat.setDeveloperImagePath(path);
}

QString DeveloperController::developerGitContext() const
{
    return DeveloperRequestContext::developerGitContext(m_developerGitStatus);
}

QStringList DeveloperController::developerMemoryPreview() const
{
    return DeveloperRequestContext::developerMemoryPreview(developerChatMessages());
}

QList<DeveloperProjectFolder::Entry> DeveloperController::developerProjectFiles(int limit) const
{
    return DeveloperProjectFolder::developerProjectFiles(m_developerProjectPath, limit);
}

QString DeveloperController::developerRelativePath(const QString &path) const
{
    return DeveloperProjectFolder::developerRelativePath(m_developerProjectPath, path);
}

QStringList DeveloperController::developerProjectSummary() const
{
    return DeveloperProjectFolder::developerProjectSummary(m_developerProjectPath);
}
