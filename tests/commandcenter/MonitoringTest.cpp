// Monitoring: one timer, a sample on every tick and a status check on every third, the rating,
// the resource report, the process actions behind their confirmation, and the system information.
#include "CommandCenterFixture.h"

#include <QtCore/QFile>

#include <atomic>

namespace monitoring_test {

using LogLevel = CommandCenterLogEntry::LogLevel;

// Sets the three figures the rating cases vary; the other fields keep their defaults.
SystemUsageSnapshot usage(double swapUsed, double memoryUsed, double memoryTotal)
{
    SystemUsageSnapshot snapshot;
    snapshot.swapUsedGB = swapUsed;
    snapshot.memoryUsedGB = memoryUsed;
    snapshot.memoryTotalGB = memoryTotal;
    return snapshot;
}

TEST(PerformanceRating, ThresholdsOfSwapAndMemory)
{
    struct Case
    {
        SystemUsageSnapshot usage;
        const char *label;
        const char *advice;
    };
    const Case cases[] = {
        {usage(1.0, 8, 16), "Warning", "Memory load is elevated. Keep one browser and reduce active tabs."},
        {usage(3.0, 1, 16), "Critical", "High memory pressure. Run Fix My Speed and close heavy browser tabs."},
        {usage(0, 12, 16), "Warning", "Memory load is elevated. Keep one browser and reduce active tabs."},
        {usage(0, 9, 10), "Critical", "High memory pressure. Run Fix My Speed and close heavy browser tabs."},
        {usage(0.99, 7.499, 10), "Healthy", "Machine is stable."},
        {usage(2.9, 15, 0), "Warning", "Memory load is elevated. Keep one browser and reduce active tabs."},
        {usage(0, 15, 0), "Healthy", "Machine is stable."}, // an unreadable total: swap alone decides
    };
    for (const Case &c : cases) {
        const auto rating = CommandCenterViewModel::performanceRating(c.usage);
        EXPECT_EQ(rating.label, QString::fromUtf8(c.label)) << c.usage.swapUsedGB << " " << c.usage.memoryUsedGB;
        EXPECT_EQ(rating.advice, QString::fromUtf8(c.advice));
    }
    // All zeros, so the total is zero too: this must give the healthy colour rather than trip over
    // the division.
    EXPECT_EQ(CommandCenterViewModel::performanceRating(usage(0, 0, 0)).color, CommandCenterViewModel::healthyColor());
}

TEST(ResourceReport, FiguresProcessesAndTheEmptyCases)
{
    // A fixed UTC time makes the timestamp line exact, with its Z suffix.
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 30), Qt::UTC);
    EXPECT_EQ(
        CommandCenterViewModel::resourceReport({}, {}, now),
        QStringLiteral("Quillmere Resource Report\nTimestamp: 2026-05-01T09:30:00Z\n\nCPU: 0.0%\nMemory: 0.0/0.0 GB\n"
                       "Memory Available: 0.0 GB\nSwap: 0.00/0.00 GB\n\nProcess Memory:\n- LM Studio: 0 MB\n"
                       "- OpenClaw: 0 MB\n- Node: 0 MB\n\nHeavy Processes:\n- none"));

    // Two more processes than the report lists, to show where it cuts off.
    QList<ProcessUsageItem> processes;
    for (int i = 1; i <= 12; ++i)
        processes.append(
            {.pid = 100 + i, .cpuPercent = 12.26, .memoryMB = 512, .command = QStringLiteral("proc%1").arg(i)});
    // Filled by position: CPU, memory used, available and total, then swap used and total, then
    // the per-program megabytes. Reordering the struct's fields would silently change what this
    // test feeds in.
    SystemUsageSnapshot figures{12.345, 10.24, 5.76, 16, 1.004, 4, 900, 300, 120};
    const QStringList lines = CommandCenterViewModel::resourceReport(figures, processes, now).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(3, 4),
              (QStringList{QStringLiteral("CPU: 12.3%"), QStringLiteral("Memory: 10.2/16.0 GB"),
                           QStringLiteral("Memory Available: 5.8 GB"), QStringLiteral("Swap: 1.00/4.00 GB")}));
    EXPECT_EQ(lines.at(9), QStringLiteral("- LM Studio: 900 MB"));
    // The process list closes the report, so what follows its heading is the list and nothing
    // else.
    const QStringList listed = lines.mid(lines.indexOf(QStringLiteral("Heavy Processes:")) + 1);
    // Stops the test here on a wrong count, because the first and last entries are read next.
    ASSERT_EQ(listed.size(), 10);
    EXPECT_EQ(listed.constFirst(), QStringLiteral("- PID 101 | CPU 12.3% | RAM 512MB | proc1"));
    EXPECT_EQ(listed.constLast(), QStringLiteral("- PID 110 | CPU 12.3% | RAM 512MB | proc10"));
}

// Replaces the machine's figures and the process actions with stubs that count their calls, and
// records samples and status checks in one list so that their order can be compared.
class Monitoring : public CommandCenterFixture
{
protected:
    Monitoring()
    {
        statusAnswers(healthy);
        model->setServices({
            .systemUsage =
                [this] {
                    ++samples;
                    return sample;
                },
            .topProcesses =
                [](int limit) {
                    // One process at most: a limit of 0 gives an empty list, and a larger limit
                    // still gives one, so the slice never reaches past the end.
                    return QList<ProcessUsageItem>{
                        {.pid = 42, .cpuPercent = 50, .memoryMB = 10, .command = QStringLiteral("busy")}}
                        .first(std::min(limit, 1));
                },
            .killProcess =
                [this](qint64 pid) {
                    killed.append(pid);
                    // Read at the time of the call, so a test can set a failure just before it
                    // confirms.
                    return killResult;
                },
            .performanceAutopilot =
                [this] {
                    ++autopilots;
                    return autopilotResult;
                },
        });
        // The order of samples and status checks as the screen sees them.
        QObject::connect(model.get(), &CommandCenterViewModel::usageSnapshotChanged,
                         [this] { events.append(QStringLiteral("sample")); });
        // The signal also fires when a check ends and the status moves on. Only the change to
        // Checking is recorded, so one check leaves one event.
        QObject::connect(model.get(), &CommandCenterViewModel::gatewayStatusChanged, [this] {
            if (model->gatewayStatus() == CommandCenterViewModel::GatewayStatus::Checking)
                events.append(QStringLiteral("status"));
        });
    }
    // Starts monitoring with a fast timer and lets it tick until `samplesWanted` samples were taken.
    void monitorUntil(int samplesWanted)
    {
        // The counter runs on through the whole test; the difference makes a second run wait for
        // its own samples.
        const int before = samples;
        model->startMonitoring();
        ASSERT_TRUE(waitUntil([&] { return samples - before >= samplesWanted; }, 60000));
        // More ticks may have passed by the time the wait returns, so callers compare only the
        // beginning of the events.
        model->stopMonitoring();
        settle();
    }

    std::atomic<int> samples = 0;
    // Shared by the emergency cleanup and Fix My Speed, since both end in this one service.
    std::atomic<int> autopilots = 0;
    // 4 of 16 GB and no swap: rated Healthy, which the start and stop test relies on.
    SystemUsageSnapshot sample = usage(0, 4, 16);
    QList<qint64> killed;
    StepResult killResult = StepResult::ok(QStringLiteral("Sent TERM to PID 42"));
    StepResult autopilotResult
        = StepResult::ok(QStringLiteral("Performance autopilot applied: stopped Quillmere/LM Studio helper processes"));
    // Holds "sample" and "status" in the order the model's signals arrived.
    QStringList events;
};

TEST_F(Monitoring, SamplesEveryTickAndChecksTheGatewayOnEveryThird)
{
    model->setTiming({.monitoringInterval = 30});
    monitorUntil(11); // the start's own sample, then nine ticks and one more
    // A start checks the gateway and takes a sample at once, before the timer's first tick.
    const QStringList start = {QStringLiteral("status"), QStringLiteral("sample")};
    const QStringList threeTicks
        = {QStringLiteral("sample"), QStringLiteral("sample"), QStringLiteral("sample"), QStringLiteral("status")};
    // The start gives 2 events and each round of three ticks gives 4, so 2 + 3 * 4 = 14 are
    // compared. The third round's check follows the ninth tick's sample, which is why the wait
    // above asks for one sample beyond it.
    EXPECT_EQ(events.mid(0, 14), start + threeTicks + threeTicks + threeTicks) << events.join(u' ').toStdString();

    // Started again, the count begins anew: the timer's first check comes on its third tick.
    events.clear();
    // One sample from the start, three ticks, and one more tick so that the check after the third
    // is in: 5. The events compared are 2 + 4 = 6.
    monitorUntil(5);
    EXPECT_EQ(events.mid(0, 6), start + threeTicks) << events.join(u' ').toStdString();
}

// A second start is ignored: no second timer and no second log line. A second stop is harmless but
// does log its line again.
TEST_F(Monitoring, StartsOnceWithOneTimerAndStopsAlways)
{
    model->startMonitoring();
    model->startMonitoring();
    // The timer is waited for, not expected to exist as soon as the start call returns.
    ASSERT_TRUE(waitUntil([this] { return model->hasMonitoringTimer(); }));
    // Counts the timers anywhere below the model, so giving the model another child timer would
    // also fail this.
    EXPECT_EQ(model->findChildren<QTimer *>().size(), 1);
    EXPECT_EQ(logLines().filter(QStringLiteral("INFO Monitoring started")).size(), 1);
    EXPECT_TRUE(model->isMonitoring());
    model->stopMonitoring();
    model->stopMonitoring();
    // Stopping removes the timer rather than only pausing it.
    EXPECT_FALSE(model->hasMonitoringTimer());
    EXPECT_EQ(logLines().filter(QStringLiteral("INFO Monitoring stopped")).size(), 2);
    // The rating and the process list from the sample taken while monitoring ran are kept after
    // the stop.
    EXPECT_EQ(model->perfHealthLabel(), QStringLiteral("Healthy"));
    EXPECT_EQ(model->perfAdvice(), QStringLiteral("Machine is stable."));
    EXPECT_EQ(model->heavyProcesses().size(), 1);
}

TEST_F(Monitoring, CancelRunsNothingAndContinueRunsTheAction)
{
    // Only puts up the question; the process is touched once answerProcessAction(true) is called.
    model->killProcess(42);
    const ConfirmationRequest asked = model->processActionConfirmation();
    EXPECT_EQ(asked.message, QStringLiteral("Kill process?"));
    EXPECT_EQ(asked.informativeText,
              QStringLiteral("This will send TERM to PID 42. Unsaved work in that process may be lost."));
    EXPECT_EQ(asked.confirmButton, QStringLiteral("Continue"));
    EXPECT_EQ(asked.cancelButton, QStringLiteral("Cancel"));
    // A refusal must clear the question before the next action puts up its own.
    model->answerProcessAction(false);
    model->emergencyCleanup();
    model->answerProcessAction(false);
    model->fixMySpeed();
    model->answerProcessAction(false);
    // Gives work that was wrongly started the time to show up before its absence is checked.
    settle();
    EXPECT_FALSE(model->processActionConfirmation().isPresented());
    EXPECT_TRUE(killed.isEmpty());
    EXPECT_EQ(autopilots, 0);
    EXPECT_EQ(samples, 0);
    EXPECT_TRUE(logLines().isEmpty());

    // The failure's own text is what has to reach the log.
    killResult = StepResult::fail(QStringLiteral("PID 42 is not owned by current user"));
    model->killProcess(42);
    model->answerProcessAction(true);
    // A fresh sample follows even a failed kill. As it comes after the kill, waiting for it also
    // means that the stub has run.
    ASSERT_TRUE(waitUntil([this] { return samples == 1; }));
    EXPECT_EQ(killed, QList<qint64>{42});
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR PID 42 is not owned by current user")});
}

// Both actions run the same autopilot service but report success differently: the cleanup logs a
// fixed line of its own, Fix My Speed logs the text of the result.
TEST_F(Monitoring, CleanupAndFixMySpeedStopTheSameProcessesThroughTheEngine)
{
    model->emergencyCleanup();
    EXPECT_EQ(model->processActionConfirmation().message, QStringLiteral("Run emergency cleanup?"));
    model->answerProcessAction(true);
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Killed heavy Quillmere/LM Studio processes")));
    model->fixMySpeed();
    EXPECT_EQ(model->processActionConfirmation().message, QStringLiteral("Fix speed?"));
    model->answerProcessAction(true);
    ASSERT_TRUE(
        waitForLog(QStringLiteral("OK Performance autopilot applied: stopped Quillmere/LM Studio helper processes")));
    // On a failure the cleanup passes on the result's text instead of its fixed line.
    autopilotResult = StepResult::fail(QStringLiteral("pkill: cannot run"));
    model->emergencyCleanup();
    model->answerProcessAction(true);
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR pkill: cannot run")));
    // Cleanup, Fix My Speed and the failed cleanup make three runs.
    EXPECT_EQ(autopilots, 3);
    // Each run is followed by a new sample, the failed one included.
    EXPECT_TRUE(waitUntil([this] { return samples == 3; }));
}

TEST_F(Monitoring, ResourceReportIsCopiedFromTheLastSample)
{
    // No sample has been taken yet, so the report is built from the empty snapshot, and copying it
    // does not take one.
    model->copyResourceReportToClipboard();
    ASSERT_EQ(clipboard->copies.size(), 1);
    EXPECT_TRUE(clipboard->copies.at(0).endsWith(QLatin1String("Heavy Processes:\n- none")));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("OK Resource report copied to clipboard")});
}

TEST_F(Monitoring, SystemInformationFromTheToolsAndTheSelection)
{
    // The one given last is asked first.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("--version")}},
                               {.output = "OpenClaw 2026.9.6 (abc)\nmore\n"});
    // Matches only a call with --version as its sole argument, which is Node asked for its own
    // version. It is given last so that it is tried before the looser reply above.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    writeConfig(R"({"gateway": {"port": 19002}})");
    bool done = false;
    model->refreshSystemInfo([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    const CommandCenterSystemInfo info = model->systemInfo();
    // Only the first line of the output is kept: "more" is dropped.
    EXPECT_EQ(info.openclawVersion, QStringLiteral("OpenClaw 2026.9.6 (abc)"));
    EXPECT_EQ(info.nodeVersion, QStringLiteral("v26.10.0"));
    EXPECT_EQ(info.gatewayPort, QStringLiteral("19002"));
    EXPECT_TRUE(info.configPath.endsWith(QLatin1String("/.openclaw/openclaw.json")));
    // The path is shown in full, not shortened to a tilde.
    EXPECT_FALSE(info.configPath.startsWith(QLatin1Char('~')));
    EXPECT_TRUE(info.logPath.endsWith(QLatin1String("/.openclaw/logs/")));

    // Without OpenClaw the shell's own complaint is what the user sees.
    QFile::remove(home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    // Still true from the first refresh; without the reset the wait below would end at once and
    // read the old values.
    done = false;
    model->refreshSystemInfo([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_TRUE(model->systemInfo().openclawVersion.contains(QLatin1String("command not found")))
        << model->systemInfo().openclawVersion.toStdString();
    // Neither refresh writes to the log, not even the one that found no OpenClaw: the complaint
    // appears in the version field alone.
    EXPECT_TRUE(logLines().isEmpty());
}

} // namespace monitoring_test
