// What our commands leave behind: a process an OpenClaw command starts in a session of its own and
// outlives the command becomes ours (the subreaper) and is ended at quit within its few seconds,
// while a child kept to outlive the window (the supervised gateway, a hand-over) is never signalled.
// Each case runs in a process of its own: being a subreaper changes what the rest of the suite sees.
#include "platform/ChildProcess.h"
#include "platform/ChildReaper.h"
#include "platform/SupervisedProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <signal.h>
#include <unistd.h>

using platform::ChildProcess;
using platform::ChildReaper;
using namespace std::chrono_literals;

namespace {

bool childReaperProcessGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool childReaperEventually(const std::function<bool()> &condition, std::chrono::seconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// Runs a command as the tool would: a shell that starts `name` (a long sleep under that name) in a
// session of its own and ends at once. Returns the lingering process's pid, or -1.
pid_t childReaperLeaveBehind(const char *name)
{
    ChildProcess command;
    ChildProcess::Options options;
    options.program = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"),
                         QStringLiteral("setsid bash -c 'exec -a %1 sleep 120' </dev/null >/dev/null 2>&1 & echo $!")
                             .arg(QString::fromLatin1(name))};
    if (!command.start(options))
        return -1;
    const ChildProcess::Collected collected = command.collect({.timeout = 30s});
    return pid_t(collected.output.trimmed().toLongLong());
}

// Exits 0 when an OpenClaw process a command left in its own session is adopted, and is gone
// within the quit's bound once the application quits; another code says which step failed.
[[noreturn]] void childReaperQuitEndsTheOrphan()
{
    if (!ChildReaper::adoptOrphans())
        std::_Exit(2);
    const pid_t orphan = childReaperLeaveBehind("openclaw-models-status");
    if (orphan <= 1)
        std::_Exit(3);
    if (!childReaperEventually([orphan] { return ChildReaper::isAdoptedOpenClawOrphan(orphan); }))
        std::_Exit(4);
    // Something of ours that is not OpenClaw's is left alone too.
    const pid_t other = childReaperLeaveBehind("some-browser");
    const auto quit = std::chrono::steady_clock::now();
    ChildReaper::endOrphansAtQuit(1500ms);
    const bool gone = childReaperEventually([orphan] { return childReaperProcessGone(orphan); }, 5s);
    const bool inTime = std::chrono::steady_clock::now() - quit < 5s;
    const bool otherLives = !childReaperProcessGone(other);
    ::kill(other, SIGKILL);
    std::_Exit(!gone ? 5 : !inTime ? 6 : !otherLives ? 7 : 0);
}

// Exits 0 when a child started to outlive the window (with "openclaw" in its name, as the
// supervised gateway has) still runs after the quit's ending of orphans.
[[noreturn]] void childReaperKeptChildLivesOn()
{
    if (!ChildReaper::adoptOrphans())
        std::_Exit(2);
    ChildProcess child;
    ChildProcess::Options options;
    options.program = QStringLiteral("/bin/bash");
    options.arguments = {QStringLiteral("-c"), QStringLiteral("exec -a openclaw-gateway sleep 120")};
    options.output = ChildProcess::Output::Null;
    if (!child.start(options))
        std::_Exit(3);
    const pid_t pid = child.pid();
    child.release();
    ChildReaper::endOrphansAtQuit(1000ms);
    const bool lives = !childReaperProcessGone(pid);
    ::kill(pid, SIGKILL);
    // Once it ends it is reaped, not left a zombie.
    const bool reaped = childReaperEventually([pid] {
        ChildReaper::reapEnded();
        return childReaperProcessGone(pid);
    });
    std::_Exit(!lives ? 4 : !reaped ? 5 : 0);
}

} // namespace

TEST(ChildReaper, AnOrphanOfOpenClawInASessionOfItsOwnIsEndedAtQuitWithinItsBound)
{
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "only Linux has a children's subreaper";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(childReaperQuitEndsTheOrphan(), testing::ExitedWithCode(0), "");
}

TEST(ChildReaper, AChildKeptToOutliveTheWindowIsNeverSignalledAndIsReapedWhenItEnds)
{
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "only Linux has a children's subreaper";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(childReaperKeptChildLivesOn(), testing::ExitedWithCode(0), "");
}
