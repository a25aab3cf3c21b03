#pragma once

#include "core/ViewModelUtilities.h"
#include "modelchoice/ModelChoiceWorld.h"
#include "updates/UpdatesController.h"

// The updates and what they stand on, made alone as the root makes them: the model choice's world
// and the updates controller with the table a test fills, and the application's own version and
// build as the root gives them. An empty table reaches no feature above: it serves the tests that
// run no update step (the version check then probes nothing). Make it inside a ControllerFixture,
// whose home and preferences it reads.
struct UpdatesWorld
{
    explicit UpdatesWorld(UpdatesController::Dependencies updatesTable = {})
        : updates(choice.core, choice.models, std::move(updatesTable))
    {
        updates.setInstallerCurrentVersion(ViewModelUtilities::detectAppVersion());
        updates.setInstallerBuildNumber(ViewModelUtilities::detectBuildNumber().trimmed());
    }
    UpdatesWorld(const UpdatesWorld &) = delete;
    UpdatesWorld &operator=(const UpdatesWorld &) = delete;

    ApplicationCore &core() { return choice.core; }

    ModelChoiceWorld choice;
    UpdatesController updates;
};
