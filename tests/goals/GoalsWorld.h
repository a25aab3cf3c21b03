#pragma once

#include "chat/ChatController.h"
#include "goals/controller/GoalsController.h"
#include "modelchoice/ModelChoiceWorld.h"

// The goals controller and its neighbours, made alone as the root makes them: the model choice's
// world, the chat on it (with no developer workspace and no usage records above it) and the goals
// controller on both, with the table a test fills (an empty one reads no install row above). Make
// it inside a ControllerFixture, whose home and preferences it reads.
struct GoalsWorld
{
    explicit GoalsWorld(GoalsController::Dependencies goalsTable = {})
        : chat(choice.core, choice.models, choice.localModels, ChatDeveloperWorkspace(), {})
        , goals(choice.core, chat, choice.models, choice.localModels, std::move(goalsTable))
    {
    }
    GoalsWorld(const GoalsWorld &) = delete;
    GoalsWorld &operator=(const GoalsWorld &) = delete;

    ApplicationCore &core() { return choice.core; }
    ModelsController &models() { return choice.models; }
    LocalModelsController &localModels() { return choice.localModels; }

    ModelChoiceWorld choice;
    ChatController chat;
    GoalsController goals;
};
