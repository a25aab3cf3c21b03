#pragma once

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A state object of its own for one test: a temporary home, a clean OpenClaw environment and
// empty in-memory preferences. Its workers are waited for before the home goes away.
class StateObjectScene
{
public:
    StateObjectScene()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        state = std::make_unique<InstallerViewModel>(QStringList{});
    }
    ~StateObjectScene()
    {
        QThreadPool::globalInstance()->waitForDone();
        state.reset();
    }

    // Lets the main thread deliver answers until `done` holds; false when it still does not after
    // `limit` milliseconds. Tests only: the application itself never waits in a nested loop.
    static bool waitUntil(const std::function<bool()> &done, int limit = 30000)
    {
        QDeadlineTimer deadline(limit);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents();
        }
        return true;
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    std::unique_ptr<InstallerViewModel> state;
};
