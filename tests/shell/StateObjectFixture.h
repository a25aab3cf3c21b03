#pragma once

#include "modelchoice/ModelChoiceWorld.h"
#include "shell/InstallerViewModel.h"
#include "shell/StartupProbes.h"
#include "support/ControllerFixture.h"

#include <memory>

// A state object's world for one test: the controllers' world (a temporary home, empty in-memory
// preferences, a clean environment), with the start-up probes waited for too.
class StateObjectFixture : public ControllerFixture
{
protected:
    ~StateObjectFixture() override { StartupProbes::pool().waitForDone(); }

    // The state with its stored records in, as the tests expect of a state they act on.
    std::unique_ptr<InstallerViewModel> makeState(const QStringList &arguments = {QStringLiteral("Quillmere")})
    {
        std::unique_ptr<InstallerViewModel> state = makeStateBeforeRecords(arguments);
        state->ensureRecordsRestored();
        return state;
    }

    // The state as construction leaves it: its records still being read on a worker.
    std::unique_ptr<InstallerViewModel> makeStateBeforeRecords(const QStringList &arguments = {QStringLiteral("Quillmere")})
    {
        auto state = std::make_unique<InstallerViewModel>(arguments);
        ModelChoiceWorld::keepOffTheNetwork(*state->localModels(), *state->models());
        return state;
    }

    // Lets every probe that was started answer, and its answer arrive.
    static void settle()
    {
        StartupProbes::pool().waitForDone();
        ControllerFixture::settle();
    }

    // Runs the start-up sequence to its last step.
    static bool bootstrapToEnd(InstallerViewModel &state)
    {
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(&state, &InstallerViewModel::bootstrapFinished, [&finished] { finished = true; });
        state.bootstrap();
        const bool done = waitUntil([&finished] { return finished; });
        QObject::disconnect(connection);
        return done;
    }
};
