#pragma once

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>

// A state object's world for one test: a temporary home, an empty in-memory preferences domain,
// no OpenClaw selection or provider keys from the environment, no source checkout named.
class StateObjectFixture : public testing::Test
{
protected:
    StateObjectFixture()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        environment.unset(QStringLiteral("QUILLMERE_REPO_DIR"));
    }

    platform::Preferences &preferences() { return platform::Preferences::standard(); }

    std::unique_ptr<InstallerViewModel> makeState(const QStringList &arguments = {QStringLiteral("Quillmere")})
    {
        return std::make_unique<InstallerViewModel>(arguments);
    }

    // Runs the event loop until the condition holds (queued answers arrive) or the time is up.
    template <typename Condition>
    static bool waitUntil(Condition condition, int milliseconds = 20000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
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
