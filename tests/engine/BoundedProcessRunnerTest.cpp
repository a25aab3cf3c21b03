/*
 * Runs short /bin/sh scripts as real child processes and checks what the bounded runner reports:
 * exit code, merged output and whether the limit ran out. Each test passes a script and a limit to
 * one helper, which starts the child, times the collection and returns everything together. The
 * deadline tests also check that the child's process is gone afterwards.
 */
#include "engine/BoundedProcessRunner.h"

#include "support/ShellScriptStart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

using platform::ChildProcess;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

struct Collected
{
    BoundedProcessRunner::Result result;
    std::chrono::milliseconds elapsed{0};
    pid_t pid = -1;
};

// With `onceReady` the script itself has to create "$1", after whatever setup the test relies on,
// so a slow shell start can't use up the limit.
enum class Start { atOnce, onceReady };

// Starts `script` in /bin/sh with its errors merged into its output, as the bounded runner's
// callers do, and collects it; `onceReady` counts the limit from when the script made the file named
// by its $1.
Collected collectScript(const QString &script, std::optional<int> timeoutSeconds, Start start = Start::atOnce)
{
    ChildProcess child;
    QString error;
    if (start == Start::onceReady)
        EXPECT_TRUE(startShellScriptOnceReady(child, script, ChildProcess::Errors::Merged, &error))
            << error.toStdString();
    else
        EXPECT_TRUE(child.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, {},
                                 ChildProcess::Input::Null, ChildProcess::Errors::Merged},
                                &error))
            << error.toStdString();
    const auto started = Clock::now();
    Collected run;
    // Taken before collecting, while the pid surely still names this child.
    run.pid = child.pid();
    run.result = BoundedProcessRunner::collect(child, timeoutSeconds);
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return run;
}

bool processIsGone(pid_t pid)
{
    // Signal 0 delivers nothing and only checks that the pid exists. An ended but unreaped child
    // still exists, so ESRCH also shows that it was reaped.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

TEST(BoundedProcessRunner, WithoutALimitWaitsAsLongAsTheChildRuns)
{
    // A limit below one second means no limit, not an immediate deadline.
    for (const std::optional<int> limit : {std::optional<int>(), std::optional(0), std::optional(-5)}) {
        // The script outlasts one second, so a limit of 0 or -5 raised to 1 would cut it off too.
        const Collected run = collectScript(QStringLiteral("sleep 1.2; printf done; printf ' err' >&2; exit 3"), limit);
        EXPECT_EQ(run.result, (BoundedProcessRunner::Result{3, "done err", false})) << limit.value_or(999);
        EXPECT_GE(run.elapsed, 1100ms);
    }
}

TEST(BoundedProcessRunner, AChildThatEndsInTimeKeepsItsOwnStatusEven124)
{
    // 124 is also the code of a timed-out run, so only the flag tells the two apart.
    const Collected run = collectScript(QStringLiteral("printf 'its own'; exit 124"), 5);
    EXPECT_EQ(run.result, (BoundedProcessRunner::Result{124, "its own", false}));
}

TEST(BoundedProcessRunner, DeadlineStopsAChildThatClosedItsOutputButKeepsRunning)
{
    // Both streams close before the ready file appears, so end of output comes long before the
    // exit.
    const Collected run = collectScript(QStringLiteral("printf 'said this'; exec >&- 2>&-; : >\"$1\"; sleep 30"), 1,
                                        Start::onceReady);
    EXPECT_EQ(run.result, (BoundedProcessRunner::Result{124, "said this", true}));
    EXPECT_GE(run.elapsed, 900ms);
    EXPECT_LT(run.elapsed, 15000ms) << "rather than the half minute it sleeps";
    EXPECT_TRUE(processIsGone(run.pid));
}

TEST(BoundedProcessRunner, DeadlineTerminatesThenKillsAChildThatIgnoresTermAndKeepsItsOutput)
{
    // An ignored TERM is inherited by `sleep`, so neither process ends on it.
    const Collected run = collectScript(QStringLiteral("trap '' TERM; echo before; : >\"$1\"; sleep 30; echo after"), 1,
                                        Start::onceReady);
    EXPECT_EQ(run.result, (BoundedProcessRunner::Result{124, "before\n", true}));
    // One second to the deadline, then two of grace before the kill.
    EXPECT_GE(run.elapsed, 2900ms);
    EXPECT_LT(run.elapsed, 15000ms) << "rather than the half minute it sleeps";
    EXPECT_TRUE(processIsGone(run.pid));
}

TEST(BoundedProcessRunner, OutputInManySmallPiecesArrivesWholeAndInOrder)
{
    // Pauses after every 500th piece, 8 in all, spread the output over time.
    const Collected run = collectScript(
        QStringLiteral("i=1; while [ $i -le 4000 ]; do echo \"piece $i\"; [ $((i % 500)) -eq 0 ] && sleep 0.01; "
                       "i=$((i + 1)); done"),
        30);
    QByteArray expected;
    for (int i = 1; i <= 4000; ++i)
        expected += "piece " + QByteArray::number(i) + '\n';
    EXPECT_EQ(run.result.output, expected);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_FALSE(run.result.timedOut);
}
