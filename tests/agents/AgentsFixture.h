#pragma once

#include "agents/AgentsWorld.h"
#include "agents/FakeOpenClawFixture.h"
#include "support/ControllerFixture.h"

#include <QtTest/QAbstractItemModelTester>

#include <memory>
#include <vector>

// The agents and the skills built alone over a fake `openclaw` and an empty configuration.
class AgentsFixture : public FakeOpenClawFixture<ControllerFixture>
{
protected:
    std::unique_ptr<AgentsWorld> makeWorld() { return std::make_unique<AgentsWorld>(); }

    // A world whose list models are checked on every change they announce.
    std::unique_ptr<AgentsWorld> makeWatchedWorld()
    {
        std::unique_ptr<AgentsWorld> world = makeWorld();
        watch(*world);
        return world;
    }
    // Checks the agents' and the skills' list models on every change they announce.
    void watch(AgentsWorld &world)
    {
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
                 world.agents.agentsModel(), world.skills.installedSkillsModel(), world.skills.clawHubSkillsModel(),
                 world.skills.visibleInstalledSkillsModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};
