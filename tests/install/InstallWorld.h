#pragma once

#include "install/InstallController.h"
#include "updates/UpdatesWorld.h"

// The install controller and its neighbours, made alone as the root makes them: the updates' world
// (the model choice, the local models and the updates on the core) and the install controller on
// them, whose version check and step runner the updates' table reaches as the root's does. The
// install's own table is the test's: an empty one serves the tests that write no gateway
// configuration, since only then is the gateway token read again. Make it inside a
// ControllerFixture, whose home and preferences it reads.
struct InstallWorld
{
    explicit InstallWorld(InstallController::Dependencies installTable = {})
        : below(updatesTable())
        , install(below.core(), below.choice.models, below.choice.localModels, below.updates, std::move(installTable))
    {
    }
    InstallWorld(const InstallWorld &) = delete;
    InstallWorld &operator=(const InstallWorld &) = delete;

    UpdatesController::Dependencies updatesTable()
    {
        UpdatesController::Dependencies table;
        table.refreshVersions = [this] { install.refreshVersions(); };
        table.runStep = [this](const QString &name, std::function<StepResult()> action,
                               std::function<void(const StepResult &)> done) {
            install.runStep(name, std::move(action), std::move(done));
        };
        return table;
    }

    ApplicationCore &core() { return below.core(); }
    ModelsController &models() { return below.choice.models; }
    LocalModelsController &localModels() { return below.choice.localModels; }
    UpdatesController &updates() { return below.updates; }

    UpdatesWorld below;
    InstallController install;
};
