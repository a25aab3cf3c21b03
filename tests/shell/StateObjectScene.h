#pragma once

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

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

    // Lets the main thread deliver answers until `done` holds (see MainThreadWait).
    static bool waitUntil(const std::function<bool()> &done, int limit = 30000)
    {
        return MainThreadWait::until(done, limit);
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    std::unique_ptr<InstallerViewModel> state;
};
