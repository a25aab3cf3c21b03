#pragma once

#include "chat/ChatMessage.h"
#include "chat/ChatSession.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

// What a developer request, a chat turn in the developer workspace's session, reads and changes
// of that workspace: its session and transcript, the project folder, and the preview and git
// panels the turn refreshes when it ends. The workspace hands the chat this table of its own
// members when the chat is made, so the chat names none of its types.
struct ChatDeveloperWorkspace
{
    // The developer session requests go to ("" when there is none), made and selected on demand.
    std::function<QString()> activeSessionID;
    std::function<void()> ensureSession;
    // The active developer session's messages; assigning creates the session when needed.
    std::function<QList<ChatMessage>()> messages;
    std::function<void(const QList<ChatMessage> &messages)> setMessages;
    // Edits the active developer session in place (made first when there is none), then dates it.
    std::function<void(const std::function<void(ChatSession &)> &change)> updateSession;
    // Makes the project folder when it lies under the projects root and is missing; false when it
    // could not be made.
    std::function<bool()> makeProjectFolderIfMissing;
    std::function<QString()> projectPath;
    std::function<QString()> projectName;
    // A request starts without the runtime's earlier turns.
    std::function<bool()> freshContextEnabled;
    // The preview: whether its server runs, a reload of the page, the side column's tab and the
    // preview's status line.
    std::function<bool()> previewIsRunning;
    std::function<void()> reloadPreview;
    std::function<void(const QString &tab)> setActiveTab;
    std::function<void(const QString &status)> setPreviewStatus;
    std::function<void()> refreshGitStatus;
};
