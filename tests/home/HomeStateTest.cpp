// The Home dashboard's state: the refresh against a fake OpenClaw (re-entry, the probe's exit code
// against its output, the control model taken from an "openrouter/" model, each list loaded only
// while it reads "Not loaded" and Home is shown), the machine sample with its stop, and the token summary's text.
#include "home/HomeWorld.h"
#include "support/ControllerFixture.h"
#include "support/FakeOpenClaw.h"
#include "support/ScopedServiceManager.h"

#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "support/FakeGatewayProbe.h"

namespace home_state_test {

using UsageWindow = HomeController::UsageWindow;

const QByteArray healthyStatus = R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})";
const QByteArray stoppedStatus = R"({"service":{"runtime":{"status":"stopped"}},"rpc":{"ok":false}})";

class HomeState : public ControllerFixture
{
protected:
    HomeState()
    {
        openclaw.install(home);
        // Whatever no test names fails at once, as a missing tool would.
        openclaw.node().reply({.exitCode = 1});
    }

    void configureModel(const QString &model)
    {
        home.write(QStringLiteral(".openclaw/openclaw.json"),
                   QStringLiteral(R"({"agents":{"defaults":{"model":"%1"}}})").arg(model).toUtf8());
    }
    void answerStatus(const QByteArray &output, int exitCode)
    {
        openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                                   {.output = output, .exitCode = exitCode});
    }
    // How many `gateway status` commands the fake has run.
    qsizetype statusRuns()
    {
        qsizetype runs = 0;
        for (const FakeCall &call : openclaw.node().calls())
            runs += call.arguments.contains(QStringLiteral("status")) && call.arguments.contains(QStringLiteral("gateway"));
        return runs;
    }
    // The refresh, to the moment its answer has been applied.
    void refresh()
    {
        controller().refreshHomeDashboard();
        ASSERT_TRUE(waitUntil([this] { return !controller().isRefreshingHome(); }));
    }

    // The tool's own service commands reach the fake.
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
    FakeOpenClaw openclaw;
    HomeWorld world;
    HomeController &controller() { return world.home; }
};

TEST_F(HomeState, ARefreshRequestedWhileOneRunsProbesNothing)
{
    answerStatus(healthyStatus, 0);
    controller().refreshHomeDashboard();
    EXPECT_TRUE(controller().isRefreshingHome()) << "the probe runs on a worker";
    controller().refreshHomeDashboard();
    ASSERT_TRUE(waitUntil([this] { return !controller().isRefreshingHome(); }));
    settle();
    QList<FakeCall> probes;
    for (const FakeCall &call : openclaw.node().calls())
        if (call.arguments.contains(QStringLiteral("status")) && call.arguments.contains(QStringLiteral("gateway")))
            probes << call;
    // One from the refresh; the runtime snapshot the refresh asks for may probe once more.
    EXPECT_LE(probes.size(), 2);
    EXPECT_TRUE(world.core().gatewayIsRunning());
}

TEST_F(HomeState, AStatusThatRunsOutOfTimeLeavesAHealthyGatewayOnline)
{
    answerStatus(healthyStatus, 0);
    refresh();
    ASSERT_TRUE(world.core().gatewayIsRunning());
    settle();
    const qsizetype before = statusRuns();

    // The control centre asks for a status of its own, and that one hits its time limit.
    answerStatus({}, InstallerEngine::alarmExitCode);
    bool refreshed = false;
    controller().refreshControlCenter([&refreshed] { refreshed = true; });
    ASSERT_TRUE(waitUntil([&] { return refreshed && !world.core().runtimeSnapshotIsRefreshing(); }));
    settle();
    EXPECT_GT(statusRuns(), before);
    EXPECT_TRUE(world.core().gatewayIsRunning()) << "a time-out replaced the healthy answer";
    EXPECT_TRUE(world.core().runtimeSnapshot().gatewayReady);

    // A gateway that really stopped says so.
    answerStatus(stoppedStatus, 0);
    refreshed = false;
    controller().refreshControlCenter([&refreshed] { refreshed = true; });
    ASSERT_TRUE(waitUntil([&] { return refreshed && !world.core().runtimeSnapshotIsRefreshing(); }));
    EXPECT_FALSE(world.core().gatewayIsRunning());
}

TEST_F(HomeState, TheGatewayRunsOnlyWhenTheProbeSucceedsWithAHealthyAnswer)
{
    struct Case
    {
        const char *name;
        QByteArray output;
        int exitCode;
        bool running;
    };
    EXPECT_FALSE(world.core().gatewayHasAnswered()) << "Home says it is checking until a status answers";
    // A gateway started by hand answers though no service runs it: it is running, whoever started it.
    const QByteArray byHand = R"({"service":{"runtime":{"status":"stopped"}},"rpc":{"ok":true}})";
    for (const Case &row : {Case{"healthy", healthyStatus, 0, true}, Case{"exit 0, not healthy", stoppedStatus, 0, false},
                            Case{"exit 1, healthy-looking", healthyStatus, 1, false},
                            Case{"answering, started by hand", byHand, 0, true}}) {
        settle();
        GatewayStatusService::shared().clear(); // each row is another moment of the gateway
        answerStatus(row.output, row.exitCode);
        world.core().setGatewayIsRunning(!row.running);
        refresh();
        EXPECT_EQ(world.core().gatewayIsRunning(), row.running) << row.name;
        EXPECT_TRUE(world.core().gatewayHasAnswered());
    }
}

TEST_F(HomeState, AGatewayThatAnswersItsProbeIsOnlineAtOnceWhileItsStatusWouldTakeMinutes)
{
    // A busy machine: the status command takes 90 s.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                               {.output = healthyStatus, .delay = std::chrono::seconds(90)});
    FakeGatewayProbe gateway;
    GatewayProbe::shared().setPortOverride(gateway.port());
    GatewayStatusService::shared().clear();
    controller().refreshHomeDashboard(false); // Home's showing; its Refresh button reads the service
    ASSERT_TRUE(waitUntil([this] { return !controller().isRefreshingHome() && !world.core().runtimeSnapshotIsRefreshing(); }));
    GatewayProbe::shared().setPortOverride(std::optional<int>());
    EXPECT_EQ(world.core().gatewayState(), GatewayState::Online);
    EXPECT_TRUE(world.core().runtimeSnapshot().gatewayReady);
    for (const FakeCall &call : openclaw.node().calls())
        EXPECT_FALSE(call.arguments.contains(QStringLiteral("status")) && call.arguments.contains(QStringLiteral("gateway")))
            << "a status ran: " << call.arguments.join(QLatin1Char(' ')).toStdString();
}

// A gateway that comes up after Home found it down (slow to start on a busy machine, or started by
// hand) shows as online once its own probe answers, with no check asked for and no status run.
TEST_F(HomeState, AGatewayThatComesUpLaterShowsOnlineWithoutAnotherCheck)
{
    answerStatus(stoppedStatus, 0);
    refresh();
    ASSERT_TRUE(waitUntil([this] { return !world.core().runtimeSnapshotIsRefreshing(); }));
    settle();
    ASSERT_EQ(world.core().gatewayState(), GatewayState::Offline);
    const qsizetype before = statusRuns();

    FakeGatewayProbe gateway;
    GatewayProbe::shared().setPortOverride(gateway.port());
    // Online the moment the probe answers; the capture that follows says so in the snapshot too.
    const bool online = waitUntil([this] {
        return world.core().gatewayState() == GatewayState::Online && world.core().runtimeSnapshot().gatewayReady;
    });
    GatewayProbe::shared().setPortOverride(std::optional<int>());
    ASSERT_TRUE(online);
    EXPECT_EQ(statusRuns(), before);
}

TEST_F(HomeState, AStopOrAStartFromAnyScreenIsShownTheMomentItEnds)
{
    using Intent = GatewayStatusService::Intent;
    answerStatus(healthyStatus, 0);
    refresh();
    ASSERT_TRUE(waitUntil([this] { return !world.core().runtimeSnapshotIsRefreshing(); }));
    settle();
    ASSERT_EQ(world.core().gatewayState(), GatewayState::Online);
    const qsizetype before = statusRuns();

    // Stopped, and nothing answers: Offline at once, on the shared state and in the snapshot every
    // screen reads, though the status (which would take seconds) still says healthy and is not asked.
    GatewayProbe::shared().setPortOverride(FakeGatewayProbe::closedPort());
    { const GatewayStatusService::Change stop(true, Intent::Stop); }
    EXPECT_TRUE(waitUntil([this] {
        return world.core().gatewayState() == GatewayState::Offline
            && world.core().runtimeSnapshot().gatewayState() == GatewayState::Offline;
    }));
    EXPECT_EQ(world.core().runtimeSnapshot().health, RuntimeHealth::Blocked);
    EXPECT_EQ(statusRuns(), before);

    // A stop that left a gateway answering (one started by hand) shows it online.
    FakeGatewayProbe gateway;
    GatewayProbe::shared().setPortOverride(gateway.port());
    { const GatewayStatusService::Change stop(true, Intent::Stop); }
    EXPECT_TRUE(waitUntil([this] { return world.core().gatewayState() == GatewayState::Online; }));

    // A start the probe confirms reads online, not offline, whatever the status said before it.
    GatewayProbe::shared().setPortOverride(FakeGatewayProbe::closedPort());
    { const GatewayStatusService::Change stop(true, Intent::Stop); }
    ASSERT_TRUE(waitUntil([this] { return world.core().gatewayState() == GatewayState::Offline; }));
    GatewayProbe::shared().setPortOverride(gateway.port());
    { const GatewayStatusService::Change start(true, Intent::Start); }
    const bool online = waitUntil([this] {
        return world.core().gatewayState() == GatewayState::Online && world.core().runtimeSnapshot().gatewayReady;
    });
    GatewayProbe::shared().setPortOverride(std::optional<int>());
    EXPECT_TRUE(online);
}

TEST_F(HomeState, OnlyAnOpenRouterModelBecomesTheControlModel)
{
    for (const char *model : {"openrouter", "OpenRouter/moonshotai/kimi-k2", "lmstudio/qwen/qwen3-8b"}) {
        configureModel(QString::fromUtf8(model));
        refresh();
        EXPECT_EQ(world.core().currentModel(), QString::fromUtf8(model));
        EXPECT_EQ(controller().selectedControlModel(), QStringLiteral("kimi")) << model;
    }
    configureModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
    refresh();
    EXPECT_EQ(controller().selectedControlModel(), QStringLiteral("openrouter/moonshotai/kimi-k2"));
}

TEST_F(HomeState, EachListLoadsOnlyWhileItsStatusReadsNotLoaded)
{
    struct Case
    {
        const char *name;
        std::function<QString(const HomeWorld &)> status;
        std::function<void(HomeWorld &, const QString &)> setStatus;
    };
    const QList<Case> lists{
        {"channels", [](const HomeWorld &w) { return w.channels.channelsStatus(); },
         [](HomeWorld &w, const QString &text) { w.channels.setChannelsStatus(text); }},
        {"skills", [](const HomeWorld &w) { return w.skills.skillsStatus(); },
         [](HomeWorld &w, const QString &text) { w.skills.setSkillsStatus(text); }},
        {"jobs", [](const HomeWorld &w) { return w.cron.cronJobsStatus(); },
         [](HomeWorld &w, const QString &text) { w.cron.setCronJobsStatus(text); }},
    };
    // Home is shown, as when its showing asks for the refresh.
    world.core().setScreen(Navigation::Screen::Home);
    for (const Case &loaded : lists) {
        // Every list but this one reads as loaded, in words that only look alike.
        for (const Case &other : lists)
            other.setStatus(world, QStringLiteral("not loaded"));
        loaded.setStatus(world, QStringLiteral("Not loaded"));
        refresh();
        settle();
        // A load reports in its status (here a failure: the fake lists nothing).
        EXPECT_NE(loaded.status(world), QStringLiteral("Not loaded")) << loaded.name;
        for (const Case &other : lists) {
            if (other.name != loaded.name) {
                EXPECT_EQ(other.status(world), QStringLiteral("not loaded"))
                    << other.name << " while only " << loaded.name << " reads Not loaded";
            }
        }
    }

    // Home's showing leaves the channels, whose inventory probes each connection, to their screen.
    world.channels.setChannelsStatus(QStringLiteral("Not loaded"));
    controller().refreshHomeDashboard(false);
    ASSERT_TRUE(waitUntil([this] { return !controller().isRefreshingHome(); }));
    settle();
    EXPECT_EQ(world.channels.channelsStatus(), QStringLiteral("Not loaded"));

    // A user who has left Home before its reading answers (for the chat, right after a start) has
    // no list loaded beside what they do there; Home's next showing loads them.
    for (const Case &list : lists)
        list.setStatus(world, QStringLiteral("Not loaded"));
    controller().refreshHomeDashboard();
    world.core().setScreen(Navigation::Screen::Chat);
    ASSERT_TRUE(waitUntil([this] { return !controller().isRefreshingHome(); }));
    settle();
    for (const Case &list : lists)
        EXPECT_EQ(list.status(world), QStringLiteral("Not loaded")) << list.name << " loaded with Home not shown";
    world.core().setScreen(Navigation::Screen::Home);
    refresh();
    settle();
    for (const Case &list : lists)
        EXPECT_NE(list.status(world), QStringLiteral("Not loaded")) << list.name << " on Home's next showing";
}

TEST_F(HomeState, StoppingHidesTheGaugesZeroesTheFieldsAndDropsASampleOnItsWay)
{
    controller().refreshMachineUsageSnapshot();
    EXPECT_TRUE(controller().hasMachineUsageSnapshot()) << "the gauges show before the sample";
    ASSERT_TRUE(waitUntil([this] { return controller().machineMemoryTotalGB() > 0; })) << "/proc gives the memory total";

    controller().refreshMachineUsageSnapshot();
    controller().stopHomePerformanceMonitoring();
    settle();
    EXPECT_FALSE(controller().hasMachineUsageSnapshot());
    for (double value : {controller().machineCPUPercent(), controller().machineMemoryUsedGB(),
                         controller().machineMemoryAvailableGB(), controller().machineMemoryTotalGB(),
                         controller().machineSwapUsedGB(), controller().machineSwapTotalGB()})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(controller().machineLMStudioMB() + controller().machineOpenclawMB() + controller().machineNodeMB(), 0);

    controller().refreshMachineUsageSnapshot();
    EXPECT_TRUE(controller().hasMachineUsageSnapshot());
    EXPECT_TRUE(waitUntil([this] { return controller().machineMemoryTotalGB() > 0; })) << "a later sample shows new numbers";
}

TEST_F(HomeState, TheCopiedSummaryIsTheShareTextOfTheSelectedWindow)
{
    auto recorded = std::make_shared<QString>();
    struct Recorder : TextClipboard
    {
        std::shared_ptr<QString> text;
        void setPlainText(const QString &value) override { *text = value; }
    };
    auto clipboard = std::make_shared<Recorder>();
    clipboard->text = recorded;
    world.core().clipboard = clipboard;
    controller().setSelectedHomeUsageWindow(UsageWindow::SevenDays);
    controller().copyHomeUsageSummary();
    EXPECT_EQ(*recorded, HomeController::homeUsageSummaryShareText({}, UsageWindow::SevenDays, {}));
    EXPECT_EQ(controller().usageLogs(), QStringLiteral("Copied token summary to clipboard"));
}

ModelUsageRecord usageRecord(const char *model, qint64 input = 0, qint64 output = 0)
{
    // A second ago: a record of this very millisecond may lie past the summary's "now".
    return {QUuid::createUuid(), platform::ReferenceDate::now().addingSeconds(-1), QString::fromUtf8(model), input, output,
            input + output, 0};
}

TEST(HomeUsageShareText, LinesFromTheSummaryAndModelsFromEveryRecord)
{
    using Summary = ModelUsage::UsageSummary;
    struct Case
    {
        const char *name;
        Summary summary;
        UsageWindow window;
        QList<ModelUsageRecord> records;
        const char *expected; // lines 2 to 7
    };
    const QList<ModelUsageRecord> seven{usageRecord("g"), usageRecord("f"), usageRecord("e"), usageRecord("d"),
                                        usageRecord("c"), usageRecord("b"), usageRecord("a")};
    const QList<Case> cases{
        {"below a thousand, one request",
         {999, 0, 999, 1},
         UsageWindow::Today,
         {usageRecord("b"), usageRecord(" a "), usageRecord("a"), usageRecord(""), usageRecord("B")},
         "Window: Today\nTotal tokens: 999\nInput: 999\nOutput: 0\nUsage: 1 request\nModels: B, a, b"},
        {"thousands and millions, no requests",
         {1000, 999999, 1500000, 0},
         UsageWindow::ThreeDays,
         {},
         "Window: 3 Days\nTotal tokens: 1.5M\nInput: 1.0K\nOutput: 1000.0K\nUsage: 0 requests\nModels: none recorded"},
        {"a million, two requests, seven models",
         {1000000, 0, 1000000, 2},
         UsageWindow::ThirtyDays,
         seven,
         "Window: 30 Days\nTotal tokens: 1.0M\nInput: 1.0M\nOutput: 0\nUsage: 2 requests\nModels: a, b, c, d, e"},
        {"only blank model names",
         {},
         UsageWindow::SevenDays,
         {usageRecord("  "), usageRecord("\n")},
         "Window: 7 Days\nTotal tokens: 0\nInput: 0\nOutput: 0\nUsage: 0 requests\nModels: none recorded"},
    };
    for (const Case &row : cases) {
        const QStringList lines = HomeController::homeUsageSummaryShareText(row.summary, row.window, row.records)
                                      .split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 7) << row.name;
        EXPECT_EQ(lines.first(), QStringLiteral("Quillmere token summary"));
        EXPECT_EQ(lines.mid(1).join(QLatin1Char('\n')), QString::fromUtf8(row.expected)) << row.name;
    }
}

TEST_F(HomeState, RecordsOutsideTheWindowNameTheirModelButAddNoTokens)
{
    ModelUsageRecord old = usageRecord("old-model", 5000, 5000);
    old.createdAt = platform::ReferenceDate::now().addingSeconds(-40 * 86400.0);
    controller().setModelUsageRecords({usageRecord("new-model", 1500, 300), old});
    controller().setSelectedHomeUsageWindow(UsageWindow::Today);
    const ModelUsage::UsageSummary summary = controller().selectedHomeUsageSummary();
    EXPECT_EQ(summary.totalTokens, 1800);
    EXPECT_EQ(summary.requestCount, 1);
    const QString text =
        HomeController::homeUsageSummaryShareText(summary, UsageWindow::Today, controller().modelUsageRecords());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nModels: new-model, old-model"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nTotal tokens: 1.8K\n")));
}

} // namespace home_state_test
