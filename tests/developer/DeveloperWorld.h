#pragma once

#include "chat/ChatWorld.h"
#include "developer/DeveloperController.h"

#include <utility>

// The developer workspace and what it stands on, made alone as the root makes them: the chat (with
// the model choice under it) and the workspace, which hands the chat its table as it is made. A
// developer request is a chat turn, and the workspace fills the chat's hooks into it then too.
// Make it inside a ControllerFixture, whose home and preferences it reads.
struct DeveloperWorld
{
    explicit DeveloperWorld(ChatController::Dependencies chatTable = {})
        : chatWorld(std::move(chatTable))
        , developer(chatWorld.core(), chatWorld.chat, chatWorld.models(), chatWorld.localModels(), {})
    {
    }
    DeveloperWorld(const DeveloperWorld &) = delete;
    DeveloperWorld &operator=(const DeveloperWorld &) = delete;

    ApplicationCore &core() { return chatWorld.core(); }
    ChatController &chat() { return chatWorld.chat; }
    ModelsController &models() { return chatWorld.models(); }
    LocalModelsController &localModels() { return chatWorld.localModels(); }

    ChatWorld chatWorld;
    DeveloperController developer;
};
