#pragma once

#include "agents/AgentsController.h"
#include "agents/SkillsController.h"
#include "modelchoice/ModelChoiceWorld.h"

#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <utility>

// The agents and the skills, and what they stand on, made alone as the root makes them: the model
// choice, whose models the agent setup offers, the skills, which stand on nothing, and the agents
// with the table a test fills (an empty one loads no scheduled jobs). Saving the chat agent's model
// reads the chat model again, whose status line belongs to the chat above: here it is kept in
// `chatStatus`. Make it inside a ControllerFixture, whose home and preferences it reads.
struct AgentsWorld
{
    explicit AgentsWorld(AgentsController::Dependencies agentsTable = {})
        : modelChoice(modelsTable())
        , agents(modelChoice.models, std::move(agentsTable))
    {
        // As many workers as the root gives the pool, so that on a small machine a listing waiting
        // for its process queues no other wait behind it.
        QThreadPool *workers = QThreadPool::globalInstance();
        workers->setMaxThreadCount(std::max(workers->maxThreadCount(), 8));
    }
    AgentsWorld(const AgentsWorld &) = delete;
    AgentsWorld &operator=(const AgentsWorld &) = delete;

    ModelsController::Dependencies modelsTable()
    {
        ModelsController::Dependencies table;
        table.setChatStatus = [this](const QString &status) { chatStatus = status; };
        return table;
    }

    ApplicationCore &core() { return modelChoice.core; }
    ModelsController &models() { return modelChoice.models; }
    LocalModelsController &localModels() { return modelChoice.localModels; }

    QString chatStatus;
    ModelChoiceWorld modelChoice;
    SkillsController skills;
    AgentsController agents;
};
