#pragma once

#include "chat/ChatWorld.h"
#include "developer/DeveloperController.h"
#include "developer/DeveloperQuickEdit.h"

#include <utility>

// The developer workspace and what it stands on, made alone as the root makes them: the chat (with
// the model choice under it) and the workspace, which hands the chat its table as it is made. A
// developer request is a chat turn, so the chat's hooks into the workspace (its request context,
// the quick colour edit, the live activity, the preview run and the continuation after a timeout)
// are filled the way the root fills them (the root's own are checked on the root). Make it inside a
// ControllerFixture, whose home and preferences it reads.
struct DeveloperWorld
{
    explicit DeveloperWorld(ChatController::Dependencies chatTable = {})
        : chatWorld(std::move(chatTable))
        , developer(chatWorld.core(), chatWorld.chat, chatWorld.models(), chatWorld.localModels(), {})
    {
        fillChatHooks();
    }
    DeveloperWorld(const DeveloperWorld &) = delete;
    DeveloperWorld &operator=(const DeveloperWorld &) = delete;

    void fillChatHooks()
    {
        ChatController::ChatNeighbourHooks &hooks = chatWorld.chat.chatNeighbourHooks;
        hooks.developerGitContext = [this] { return developer.developerGitContext(); };
        hooks.developerMemoryPreview = [this] { return developer.developerMemoryPreview(); };
        hooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
        hooks.developerRunPreview = [this] { developer.developerRunPreview(false); };
        hooks.applyQuickDeveloperColorEdit =
            [](const QString &projectPath, const QString &text) -> std::optional<ChatController::QuickDeveloperEditResult> {
            const std::optional<DeveloperQuickEdit::Result> edit =
                DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
            if (!edit)
                return std::nullopt;
            return ChatController::QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
        };
        hooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
            developer.beginDeveloperActivity(requestID, model, timeoutSeconds);
        };
        hooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
            developer.updateDeveloperActivityPhase(phase, requestID);
        };
        hooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
            developer.startDeveloperActivityMonitor(sessionID, requestID);
        };
        hooks.finishDeveloperActivity = [this] { developer.finishDeveloperActivity(); };
        hooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) {
            developer.continueDeveloperAfterTimeout(message);
        };
    }

    ApplicationCore &core() { return chatWorld.core(); }
    ChatController &chat() { return chatWorld.chat; }
    ModelsController &models() { return chatWorld.models(); }
    LocalModelsController &localModels() { return chatWorld.localModels(); }

    ChatWorld chatWorld;
    DeveloperController developer;
};
