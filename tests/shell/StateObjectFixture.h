#pragma once

#include "engine/GatewayStatusService.h"
#include "engine/ToolVersionAnswers.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "shell/StartupProbes.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <memory>

// A state object's world for one test: a temporary home, an empty in-memory preferences domain,
// no OpenClaw selection or provider keys from the environment, no source checkout named. Workers
// still running are waited for before the home goes away.
class StateObjectFixture : public testing::Test
{
protected:
    StateObjectFixture()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        GatewayStatusService::shared().clear();
        ToolVersionAnswers::shared().clear();
        environment.unset(QStringLiteral("QUILLMERE_REPO_DIR"));
        // Version checks ask a loopback port nobody listens on for the release manifest.
        environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"),
                        QStringLiteral("http://127.0.0.1:1/quillmere-installer-latest.json"));
    }
    ~StateObjectFixture() override
    {
        StartupProbes::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    platform::Preferences &preferences() { return platform::Preferences::standard(); }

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
        // No test reaches the network: the catalog comes from a loopback port nobody listens on.
        state->localModels()->replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
            LocalModelCatalogService::TrustedOrigin{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 1},
            state->localModels()->localModelCatalogService().cachePath()));
        state->models()->replaceOpenRouterService(std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        return state;
    }

    // Lets queued answers arrive until the condition holds or the time is up.
    static bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000)
    {
        return MainThreadWait::until(condition, milliseconds);
    }

    // Lets every probe that was started answer, and its answer arrive.
    static void settle()
    {
        StartupProbes::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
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

    TemporaryHome home;
    CleanOpenClawEnvironment environment;
};
