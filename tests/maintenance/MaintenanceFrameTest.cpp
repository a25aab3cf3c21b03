/*
 * Exercises the code that frames a shell command during maintenance: trimming or reporting its
 * output, limiting its time, cutting a failure text to its first section, refusing a second lock
 * holder, and reporting progress while it runs. Commands are mostly lambdas handed in through
 * withRunner, so a test decides what a command answers and how long it takes; the time limit is
 * the part tried against a real shell. Progress lines come from another thread than the one
 * blocked in the command, so the long-running pulse test shares its list under a mutex.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/MaintenanceProgressPulse.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "platform/ChildProcess.h"

#include <QtCore/QMutex>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// The runner receives the command text and returns a made-up ShellResult in place of a shell's.
// Tests that look at no progress leave the report callback empty.
OpenClawRuntimeMaintenance withRunner(OpenClawRuntimeMaintenance::Run run,
                                      OpenClawRuntimeMaintenance::Report report = {})
{
    return OpenClawRuntimeMaintenance(QStringLiteral("/home/test"), {}, std::move(run), std::move(report));
}

} // namespace

TEST(MaintenanceFrame, CheckedTrimsSuccessAndThrowsStageStatusAndUntrimmedOutput)
{
    auto success = withRunner([](const QString &) { return ShellResult{0, QStringLiteral("  /usr/bin/node \n")}; });
    EXPECT_EQ(success.checked(QStringLiteral("command -v node"), QStringLiteral("Locate Node")),
              QStringLiteral("/usr/bin/node"));

    // Only success is trimmed: on failure the leading blank and the final line feed come through
    // unchanged, after the stage name and the exit code in brackets.
    auto failure = withRunner([](const QString &) { return ShellResult{1, QStringLiteral(" not found\n")}; });
    try {
        failure.checked(QStringLiteral("command -v node"), QStringLiteral("Locate Node"));
        // FAIL returns from the test, so it runs only if checked came back without throwing.
        FAIL() << "expected a MaintenanceError";
    } catch (const MaintenanceError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Locate Node failed (1).\n not found\n"));
        EXPECT_TRUE(error.allowsServiceRecovery());
    }
}

TEST(MaintenanceFrame, BoundedPutsTheAlarmWrapperInFrontOfTheUnchangedCommand)
{
    // The wrapper goes before the whole text, so an env prefix keeps its quotes: perl executes
    // env, which sets A and then starts node.
    EXPECT_EQ(OpenClawRuntimeMaintenance::bounded(QStringLiteral("env A='b c' node x.mjs --version"), 25),
              QStringLiteral("perl -e 'alarm 25; exec @ARGV or exit 127' env A='b c' node x.mjs --version"));

    // Run as the login shell runs it: the command's own status, the alarm's signal, and 127 (never
    // a success) for a program that cannot be started.
    const struct
    {
        const char *command;
        int seconds;
        int status;
    } runs[] = {
        {"true", 5, 0},
        {"sh -c 'exit 3'", 5, 3},
        {"/nonexistent/openclaw --version", 5, 127},
        {"sleep 5", 1, 128 + SIGALRM},
    };
    // A pending alarm survives exec, so the limit set in perl applies to the program that replaces
    // it. For sleep 5 with a limit of 1 second, the signal's default action ends the program, seen
    // as 128 plus the signal number. For the missing path exec returns, and only then is exit 127
    // reached.
    for (const auto &run : runs) {
        platform::ChildProcess shell;
        ASSERT_TRUE(shell.start({QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), OpenClawRuntimeMaintenance::bounded(QString::fromUtf8(run.command),
                                                                                            run.seconds)}}));
        EXPECT_EQ(shell.collect({std::chrono::seconds(20)}).exitStatus, run.status) << run.command;
    }
}

TEST(MaintenanceFrame, PrimarySectionEndsAtTheEarliestAppendedSection)
{
    // A marker counts only after a line feed, and the cut removes that line feed too. The two rows
    // starting with "a" hold the same markers in both orders, so the result cannot depend on which
    // marker is searched for first.
    const struct
    {
        const char *text;
        const char *primary;
    } cases[] = {
        {"config is invalid", "config is invalid"},
        {"failed\nRecent startup log (last 20 lines):\nconfig is invalid", "failed"},
        {"a\nQuillmere Gateway diagnostic: x\nHistorical startup log (y)", "a"},
        {"a\nHistorical startup log (y)\nQuillmere Gateway diagnostic: x", "a"},
        {"Recent startup log (no line feed before it)", "Recent startup log (no line feed before it)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::primarySection(QString::fromUtf8(c.text)), QString::fromUtf8(c.primary))
            << c.text;
}

TEST(MaintenanceFrame, TheLockRefusesASecondHolderAtOnce)
{
    std::unique_lock first(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
    ASSERT_TRUE(first.owns_lock());
    // Starts as true so that only a refused attempt can make the check pass. A plain bool is
    // enough because join comes before it is read.
    bool secondGotIt = true;
    std::thread([&] {
        std::unique_lock second(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
        secondGotIt = second.owns_lock();
    }).join();
    EXPECT_FALSE(secondGotIt);
    // After unlock the first guard owns nothing, so its destructor will not release the lock that
    // the third one takes.
    first.unlock();
    std::unique_lock third(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
    EXPECT_TRUE(third.owns_lock());
}

TEST(MaintenanceProgressPulse, LinesCountWholeElapsedSecondsAndAtLeastOne)
{
    const QString status = QStringLiteral("Updating OpenClaw");
    // Fractions are cut off, not rounded: 15.9 seconds give 15. 200 ms would give 0, which is
    // raised to 1.
    EXPECT_EQ(MaintenanceProgressPulse::line(status, 15900ms), QStringLiteral("Updating OpenClaw (15s elapsed)\u2026"));
    EXPECT_EQ(MaintenanceProgressPulse::line(status, 30s), QStringLiteral("Updating OpenClaw (30s elapsed)\u2026"));
    EXPECT_EQ(MaintenanceProgressPulse::line(status, 200ms), QStringLiteral("Updating OpenClaw (1s elapsed)\u2026"));
}

TEST(MaintenanceProgressPulse, ReportsWhileTheCommandRunsAndNeverAfter)
{
    std::mutex mutex;
    QStringList lines;
    const auto reported = [&] {
        std::lock_guard guard(mutex);
        return lines.size();
    };
    // The command runs until it has seen two reports, however late a busy machine delivers them.
    auto maintenance = withRunner(
        [&](const QString &) {
            // If the reports do not come, the loop gives up here and the count check below fails,
            // instead of the test hanging.
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (reported() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            return ShellResult{0, QStringLiteral("done")};
        },
        [&](const QString &line) {
            std::lock_guard guard(mutex);
            lines << line;
        });
    // In seconds: two reports take about 0.2, which the minimum shows as 1s. The text check below
    // relies on the reports coming within the first two seconds.
    maintenance.progressInterval = 0.1;
    const ShellResult result = maintenance.runWithProgressPulse(QStringLiteral("sleep"), QStringLiteral("Working"));
    EXPECT_EQ(result.output, QStringLiteral("done"));
    const qsizetype whileRunning = reported();
    EXPECT_GE(whileRunning, 2);
    // Nothing comes once the command has answered: two intervals and more pass in silence.
    std::this_thread::sleep_for(250ms);
    // Held to the end of the test, so reported(), which locks the same non-recursive mutex, must
    // not be called below.
    std::lock_guard guard(mutex);
    EXPECT_EQ(lines.size(), whileRunning) << lines.join(QLatin1Char('|')).toStdString();
    for (const QString &line : lines)
        EXPECT_EQ(line, QStringLiteral("Working (1s elapsed)\u2026"));

    // An interval of nothing, or less, or not a number, still waits between reports.
    for (const double interval : {0.0, -1.0, std::nan("")}) {
        std::atomic<int> reports = 0;
        {
            // The counter is declared outside this scope so that it outlives the pulse that
            // increments it.
            MaintenanceProgressPulse pulse(QStringLiteral("Spinning"), [&](const QString &) { ++reports; }, interval);
            std::this_thread::sleep_for(100ms);
        }
        // 20 reports in 100 ms are one every 5 ms on average; a loop that did not wait would run
        // up far more.
        EXPECT_LE(reports.load(), 20) << interval;
    }

    // A command shorter than the interval reports nothing.
    lines.clear();
    auto quick = withRunner([](const QString &) { return ShellResult{}; },
                            [&](const QString &line) { lines << line; });
    quick.runWithProgressPulse(QStringLiteral("true"), QStringLiteral("Quick"));
    EXPECT_TRUE(lines.isEmpty());
}
