#pragma once

#include "engine/GatewayStatusService.h"
#include "engine/ToolVersionAnswers.h"
#include "platform/Preferences.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <functional>

// A controller's world for one test: a temporary home, an empty in-memory preferences domain, no
// OpenClaw selection or provider keys from the environment, no source checkout named, no shared
// gateway or version answers from an earlier test. Workers still running are waited for before the
// home goes away.
class ControllerFixture : public testing::Test
{
protected:
    ControllerFixture()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        GatewayStatusService::shared().clear();
        ToolVersionAnswers::shared().clear();
        environment.unset(QStringLiteral("QUILLMERE_REPO_DIR"));
        // Version checks ask a loopback port nobody listens on for the release manifest.
        environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"),
                        QStringLiteral("http://127.0.0.1:1/quillmere-installer-latest.json"));
    }
    ~ControllerFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    platform::Preferences &preferences() { return platform::Preferences::standard(); }

    // Lets queued answers arrive until the condition holds or the time is up.
    static bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000)
    {
        return MainThreadWait::until(condition, milliseconds);
    }

    // Lets every worker that was started finish, and its answer arrive.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    TemporaryHome home;
    CleanOpenClawEnvironment environment;
};
