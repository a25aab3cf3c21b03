// The Help screen's health commands with scripted probes: the health check's lines in order and
// redacted, one check at a time, the chat recovery's help reaching it; the quick repair's guards
// and its masked line; the support report's success and failure; the copied health report.
#include "home/HomeWorld.h"
#include "shell/StateObjectFixture.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <atomic>
#include <future>

namespace health_commands_test {

using namespace Qt::StringLiterals;

// The quick repair test puts this in the repair's failure message and then searches for the whole
// text in the log and in the storage diagnostic, so both sides must use the same constant.
const QString leakedKey = u"sk-or-v1-0123456789abcdef0123456789abcdef"_s;

// Each copy overwrites the one before, so a test reads the latest copied text. The fixture keeps
// its own shared pointer to it, because the world only gets it as a TextClipboard.
class RecordingClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { copied = text; }
    QString copied;
};

// Starts from the checking() placeholder, so the readiness flags and labels not set here keep
// their placeholder values. The issues are taken by value and moved in; a caller's list stays
// usable unless it is moved in too.
RuntimeSnapshot snapshotWith(RuntimeHealth health, QList<RuntimeIssue> issues)
{
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.health = health;
    snapshot.openClawVersion = u"Not installed"_s;
    snapshot.issues = std::move(issues);
    return snapshot;
}

// Home built alone on its neighbours, whose world counts the version checks Home asks for. The
// chat's help reaches the health check through a hook the root fills: the one test of it builds
// the root.
class HealthCommands : public StateObjectFixture
{
protected:
    // The body runs once all members exist, so the clipboard and the world can be wired here.
    // Probes are scripted before a test body starts, and a test changes their answers through the
    // members they read.
    HealthCommands()
    {
        world.core().clipboard = clipboard;
        world.core().goalProcessReset = [this] { ++goalResets; };
        script(world.home);
    }

    // The health commands' probes, answering as the test says.
    void script(HomeController &home)
    {
        // The probes are matched by position: gateway status, verification, machine usage, runtime
        // capture, repair, reveal. They capture the fixture and read its members when called, so a
        // test may change an answer between two runs, but the fixture must outlive the
        // controller's use of them.
        home.healthCommandCalls = {
            [this] { return gatewayStatus; },
            [this] {
                // A test may hold the check here, while it runs.
                if (holdVerify)
                    released.wait();
                return verified;
            },
            [] {
                // Fixed figures, so the machine line can be expected word for word: 12.34 is
                // logged as 12.3%, 0.5 of 2 as 0.50/2.00 GB.
                SystemUsageSnapshot usage;
                usage.cpuPercent = 12.34;
                usage.memoryUsedGB = 10;
                usage.memoryTotalGB = 16;
                usage.swapUsedGB = 0.5;
                usage.swapTotalGB = 2;
                return usage;
            },
            [this](int connected) {
                // The count shows how many checks got as far as the capture; the argument is kept
                // so that a test can see how many channels Home counted as active.
                ++captures;
                capturedChannels = connected;
                return captured;
            },
            [this] {
                // Counted before the wait, so a test that sees the count at 1 knows that the
                // repair has begun and is still pending while holdRepair is set.
                ++repairs;
                if (holdRepair)
                    released.wait();
                return repaired;
            },
            [this](const QString &path) { revealed << path; },
        };
    }

    bool checkFinished()
    {
        // The start line replaces the log, so a Runtime line left by an earlier check can't
        // satisfy this wait. Tests still call settle() before they read the whole text.
        return waitUntil([this] { return controller().core()->healthLogs().contains(u"Runtime: "_s); });
    }
    bool repairFinished()
    {
        // The Repair line alone is not enough: the busy flag must have fallen too, or a following
        // press would be refused for the wrong reason.
        return waitUntil([this] { return controller().core()->healthLogs().contains(u"Repair: "_s) && !world.core().isRunning(); });
    }

    // Exit code 1 is what the log reports as "Gateway: Offline"; code 0 with a healthy JSON answer
    // gives Online, and the alarm exit code gives "Not answering".
    ShellResult gatewayStatus{1, u"openclaw: command not found"_s};
    StepResult verified = StepResult::fail(u"OpenClaw CLI check failed: openclaw: command not found"_s);
    // One issue of each severity, so the log shows both prefixes: BLOCKED for the first and
    // WARNING for the second, each followed by the title, a dash and the detail.
    RuntimeSnapshot captured = snapshotWith(
        RuntimeHealth::Blocked, {{u"openclaw"_s, u"OpenClaw is not installed"_s, u"Open Install."_s,
                                  RuntimeIssue::Severity::Blocking},
                                 {u"lmstudio"_s, u"LM Studio is missing"_s, u"Optional."_s, RuntimeIssue::Severity::Warning}});
    StepResult repaired = StepResult::ok(u"Gateway RPC is healthy."_s);
    // Set a hold before starting the command it holds, since it is a plain bool read by the probe.
    // Every held test must then call release.set_value(), or the probe never returns.
    bool holdVerify = false;
    bool holdRepair = false;
    // A promise can be fulfilled once, so a test gets one release. After it, later waits return at
    // once, even with a hold still set.
    std::promise<void> release;
    // Must stay below the promise: members are initialised in declaration order, and this one
    // takes its future. It is shared because two probes wait on it and a wait may be repeated.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> captures = 0;
    // Starts at -1, so a capture that was never made can't be mistaken for one with no active
    // channel.
    std::atomic<int> capturedChannels = -1;
    std::atomic<int> repairs = 0;
    std::atomic<int> goalResets = 0;
    QStringList revealed;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    // Declared after the other data members, so it is built last and destroyed first. The
    // counters, answers and future its probes use are still there while it goes away.
    HomeWorld world;
    HomeController &controller() { return world.home; }
};

TEST_F(HealthCommands, WithoutOpenClawTheLogReadsEveryStepInOrder)
{
    // Older text is put in first, so the next expectation proves that a check replaces the log,
    // where a quick repair adds to it.
    controller().core()->setHealthLogs(u"an older check\n"_s);
    controller().runHealthCheck();
    // Read with no wait in between: the start line has to be there when the call returns, before
    // any probe's answer is logged.
    EXPECT_EQ(controller().core()->healthLogs(), u"Running health check...\n"_s) << "the start line replaces the log at once";
    ASSERT_TRUE(checkFinished());
    settle();
    // The whole text is compared, which fixes the order as well as the wording: gateway,
    // verification, machine, runtime, then one line per issue in the snapshot's order.
    EXPECT_EQ(controller().core()->healthLogs(),
              u"Running health check...\n"
              "Gateway: Offline\n"
              "Verify: [FAIL] OpenClaw CLI check failed: openclaw: command not found\n"
              "CPU: 12.3% | RAM: 10.0/16.0 GB | Swap: 0.50/2.00 GB\n"
              "Runtime: Blocked\n"
              "BLOCKED: OpenClaw is not installed - Open Install.\n"
              "WARNING: LM Studio is missing - Optional.\n"_s);
    // The status word differs from the log's: a Blocked runtime gives Critical here, and a Ready
    // one gives Healthy in the next test.
    EXPECT_EQ(controller().healthStatus(), u"Critical"_s);
    // The captured snapshot is also handed to the core whole, not only printed to the log.
    EXPECT_EQ(world.core().runtimeSnapshot(), captured);
}

TEST_F(HealthCommands, AHealthyRunEndsWithTheRuntimeLineAndCountsActiveChannels)
{
    QList<ChannelInfo> channels = ChannelInfo::seededChannels().mid(0, 3);
    ASSERT_EQ(channels.size(), 3);
    // Both flags are cleared first, so the count depends on the next two lines alone and not on
    // the seeded values.
    for (ChannelInfo &channel : channels)
        channel.connected = channel.running = false;
    // One channel is only running, one only connected and the third neither. Either flag makes a
    // channel active, so the capture must be told 2.
    channels[0].running = true;
    channels[1].connected = true;
    world.channels.setChannels(channels);
    gatewayStatus = {0, uR"({"rpc": {"ok": true}, "service": {"runtime": {"status": "running"}}})"_s};
    verified = StepResult::ok(u"OpenClaw ready (2026.9.6); gateway RPC healthy"_s);
    captured = snapshotWith(RuntimeHealth::Ready, {});

    controller().runHealthCheck();
    ASSERT_TRUE(checkFinished());
    settle();
    EXPECT_EQ(capturedChannels, 2);
    EXPECT_TRUE(controller().core()->healthLogs().startsWith(u"Running health check...\nGateway: Online\nVerify: [OK] OpenClaw ready"_s));
    // The Runtime line comes straight after the machine line's "GB" and closes the log, which
    // shows that a snapshot without issues adds no further line.
    EXPECT_TRUE(controller().core()->healthLogs().endsWith(u"GB\nRuntime: Ready\n"_s)) << controller().core()->healthLogs().toStdString();
    EXPECT_EQ(controller().healthStatus(), u"Healthy"_s);

    // A status that ran out of its time says the gateway is not answering, not that it is offline.
    gatewayStatus = {InstallerEngine::alarmExitCode, QString()};
    controller().runHealthCheck();
    ASSERT_TRUE(checkFinished());
    settle();
    EXPECT_TRUE(controller().core()->healthLogs().startsWith(u"Running health check...\nGateway: Not answering\n"_s))
        << controller().core()->healthLogs().toStdString();
}

TEST_F(HealthCommands, TheMachineLineRoundsAsWritten)
{
    // Percent and memory take one decimal, swap two. So 63.96 becomes 64.0, while 1.005 becomes
    // 1.00, because the nearest double lies just under 1.005. Zero totals are printed as they are.
    const struct
    {
        double cpu, used, total, swapUsed, swapTotal;
        const char16_t *line;
    } cases[] = {
        {12.34, 10, 16, 0.5, 2, u"CPU: 12.3% | RAM: 10.0/16.0 GB | Swap: 0.50/2.00 GB\n"},
        {0, 0, 0, 0, 0, u"CPU: 0.0% | RAM: 0.0/0.0 GB | Swap: 0.00/0.00 GB\n"},
        {100, 63.96, 64, 1.005, 4, u"CPU: 100.0% | RAM: 64.0/64.0 GB | Swap: 1.00/4.00 GB\n"},
    };
    for (const auto &c : cases) {
        SystemUsageSnapshot usage;
        usage.cpuPercent = c.cpu;
        usage.memoryUsedGB = c.used;
        usage.memoryTotalGB = c.total;
        usage.swapUsedGB = c.swapUsed;
        usage.swapTotalGB = c.swapTotal;
        EXPECT_EQ(HomeController::healthCheckMachineLine(usage), QString::fromUtf16(c.line));
    }
}

TEST_F(HealthCommands, OneCheckAtATimeAndTheChatHelpRunsIt)
{
    const std::unique_ptr<InstallerViewModel> root = makeState();
    HomeController &home = *root->home();
    // The root has its own Home, separate from the world's, so the probes must be set on it too.
    // Both share this fixture's counters and hold.
    script(home);
    // Must come before the chat's help is opened, since that call starts the check.
    holdVerify = true;
    root->chat()->openChatRecoveryHelp(ChatMessage::make(u"error"_s, u"failed with apiKey=sk-secret-value-123456"_s));
    EXPECT_EQ(root->core()->screen(), InstallerViewModel::Screen::HealthCenter);
    // The gateway line shows that the first check is under way. Without this wait the second call
    // could come too early to prove anything.
    ASSERT_TRUE(waitUntil([&home] { return home.core()->healthLogs().contains(u"Gateway: Offline"_s); }));
    home.runHealthCheck(); // while the first waits in its verification
    release.set_value();
    ASSERT_TRUE(waitUntil([&home] { return home.core()->healthLogs().contains(u"Runtime: "_s); }));
    settle();
    // A second check would have made its own capture, so one capture after settling means that the
    // overlapping call was dropped and not queued.
    EXPECT_EQ(captures, 1);
    const QString log = home.core()->healthLogs();
    EXPECT_TRUE(log.startsWith(u"Running health check...\n"_s));
    EXPECT_EQ(log.count(u"Running health check..."_s), 1);
    EXPECT_TRUE(log.contains(u"\nLatest chat error:\nfailed with"_s)) << "the chat's lines stay in the log";
    EXPECT_FALSE(log.contains(u"sk-secret-value-123456"_s));
    EXPECT_TRUE(log.contains(u"Runtime: Blocked\n"_s));
}

TEST_F(HealthCommands, ASecretInTheVerificationIsMaskedInTheLogAndTheCopiedReport)
{
    // Two secrets take two ways into the log: this one through the Verify line, the bearer token
    // below through the detail of a blocking issue.
    verified = StepResult::fail(u"Gateway status: unauthorized, gateway.auth.token=made-up-token-0123456789abcdef"_s);
    captured = snapshotWith(RuntimeHealth::Blocked, {{u"gateway"_s, u"Gateway offline"_s,
                                                      u"Bearer eyJhbGciOiJIUzI1NiJ9.payload.signature"_s,
                                                      RuntimeIssue::Severity::Blocking}});
    controller().runHealthCheck();
    ASSERT_TRUE(checkFinished());
    settle();
    for (const char16_t *secret : {u"made-up-token-0123456789abcdef", u"eyJhbGciOiJIUzI1NiJ9.payload.signature"}) {
        EXPECT_FALSE(controller().core()->healthLogs().contains(QString::fromUtf16(secret))) << controller().core()->healthLogs().toStdString();
        // A line appended by another feature unmasked still leaves the application masked.
        controller().core()->setHealthLogs(controller().core()->healthLogs() + u"Chat recovery: token="_s + QString::fromUtf16(secret) + u"\n"_s);
        controller().copyHealthReport();
        EXPECT_FALSE(clipboard->copied.contains(QString::fromUtf16(secret)));
    }
    // Masking takes out the secret only; the words around it stay readable, so the log still tells
    // why the verification failed.
    EXPECT_TRUE(controller().core()->healthLogs().contains(u"Verify: [FAIL] Gateway status: unauthorized"_s));
}

TEST_F(HealthCommands, QuickRepairLogsOneMaskedLineAfterItsRecoveryPoint)
{
    // The failure text does two jobs: its ENOSPC part must lead to the storage clean-up, and its
    // key must reach neither the log nor the diagnostic shown there.
    repaired = StepResult::fail(u"ENOSPC: no space left on device while writing OPENROUTER_API_KEY="_s + leakedKey);
    controller().core()->setHealthLogs(u"kept\n"_s);
    // Set to true first, so the later expectation shows that the repair cleared it, even though
    // the repair failed.
    world.chat.chatGatewayPrepared = true;
    controller().runQuickRepair();
    EXPECT_TRUE(world.core().isRunning()) << "held from the press on";
    ASSERT_TRUE(repairFinished());
    settle();
    const QString log = controller().core()->healthLogs();
    // The earlier log is kept, and the recovery point's text comes before the repair's own lines.
    EXPECT_TRUE(log.startsWith(u"kept\nRecovery"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"\n\nRunning quick repair...\nRepair: [FAIL] ENOSPC: no space left on device"_s));
    EXPECT_FALSE(log.contains(leakedKey));
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(goalResets, 2) << "the goal controller is reset before and after";
    // Waited for, since the version check may be asked for after the Repair line is in and the
    // busy flag has fallen. Exactly one is expected, also after a failure.
    EXPECT_TRUE(waitUntil([this] { return world.versionRefreshes == 1; }));
    EXPECT_FALSE(world.chat.chatGatewayPrepared);
    EXPECT_TRUE(world.recovery().showStorageRecovery()) << "the presenter got the failure and chose the storage clean-up";
    EXPECT_FALSE(world.recovery().storageRecoveryDiagnostic().contains(leakedKey));
}

TEST_F(HealthCommands, QuickRepairIsRefusedWhileARepairOrAChatAnswerIsPending)
{
    holdRepair = true;
    controller().runQuickRepair();
    ASSERT_TRUE(waitUntil([this] { return repairs == 1; }));
    // Taken while the repair is held, so the log already has its opening lines and any change must
    // come from the second press.
    const QString during = controller().core()->healthLogs();
    controller().runQuickRepair(); // refused at once, before anything is made or logged
    EXPECT_EQ(controller().core()->healthLogs(), during);
    release.set_value();
    ASSERT_TRUE(repairFinished());
    settle();
    EXPECT_EQ(repairs, 1);

    const QString after = controller().core()->healthLogs();
    // The first repair is over by now, so the pending chat answer is the only thing left that can
    // refuse this press.
    world.chat.setChatIsSending(true);
    controller().runQuickRepair();
    settle();
    EXPECT_EQ(controller().core()->healthLogs(), after);
    // A refused press must not leave the busy flag set, as no repair would follow to clear it.
    EXPECT_FALSE(world.core().isRunning());
    EXPECT_EQ(repairs, 1);
}

TEST_F(HealthCommands, TheHealthReportHasSevenLinesAndKeepsTheLogAsItIs)
{
    world.updates.setInstallerCurrentVersion(u"1.0.2"_s);
    world.updates.setInstallerBuildNumber(u"88"_s);
    world.core().setOpenclawInstalledVersion(u"2026.9.6"_s);
    world.models().setInferenceMode(ModelsController::InferenceMode::Local);
    controller().setHealthStatus(u"Warning"_s);
    // The model label is read from the controller, not spelled out, so this test doesn't depend on
    // its wording. These five lines, the blank one and the first line of the log or its
    // placeholder make the seven.
    const QString head = u"Quillmere 1.0.2 build 88\nOpenClaw 2026.9.6\nMode: Local LLM\nModel: "_s
        + world.models().openClawChatModelLabel() + u"\nHealth: Warning\n\n"_s;

    controller().copyHealthReport();
    EXPECT_EQ(clipboard->copied, head + u"No diagnostic log yet."_s);
    controller().core()->setHealthLogs(u"Running health check...\nGateway: Online\n"_s);
    controller().copyHealthReport();
    // The log is added unchanged, down to its final line break; the placeholder appears only while
    // the log is empty.
    EXPECT_EQ(clipboard->copied, head + u"Running health check...\nGateway: Online\n"_s);
}

TEST_F(HealthCommands, ASupportReportIsSavedAndRevealedAndAFailedOneKeepsTheLastPath)
{
    controller().core()->setHealthLogs(u"Gateway: Online\n"_s);
    controller().exportSupportReport();
    // The path is empty until a report has been saved, so it serves as the sign of success.
    ASSERT_TRUE(waitUntil([this] { return !controller().supportReportPath().isEmpty(); }));
    const QString path = controller().supportReportPath();
    EXPECT_EQ(world.recovery().recoveryStatus(), u"Support report saved to Downloads"_s);
    EXPECT_EQ(revealed, QStringList{path});
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"Quillmere-Support-"_s));
    // The mask joins two bits, so the result is zero only if neither the group nor others may read
    // the report.
    EXPECT_FALSE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Gateway: Online"));

    // Downloads replaced by a plain file: the folder cannot be made, so nothing is written.
    const QString downloads = QFileInfo(path).path();
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    // Here `home` is the fixture's folder, not a controller. Its write takes a path relative to
    // that folder, so the absolute Downloads path is converted first.
    home.write(QDir(home.path()).relativeFilePath(downloads), "not a folder");
    controller().exportSupportReport();
    ASSERT_TRUE(waitUntil([this] { return world.recovery().recoveryStatus().startsWith(u"Support report failed: "_s); }));
    // The failure shows in the status only: the last good path stays, and the reveal count of 1 is
    // still the one from the first export.
    EXPECT_EQ(controller().supportReportPath(), path);
    EXPECT_EQ(revealed.size(), 1);
}

} // namespace health_commands_test
