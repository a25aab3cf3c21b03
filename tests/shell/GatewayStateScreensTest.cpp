// What each screen says of the gateway from the shared status, over a fake `openclaw`: checking
// until a status answers, not answering when it ran out of its time, offline only when an answer
// says it is down; and a status slower than the sharing window still serves the whole start.
#include "shell/StateObjectFixture.h"
#include "support/FakeOpenClaw.h"
#include "support/ScopedServiceManager.h"

#include "automation/views/CronJobsScreenModel.h"
#include "board/views/KanbanBoardScreenModel.h"
#include "engine/GatewayStatusService.h"
#include "home/views/ControlCenterScreenModel.h"
#include "home/views/HomeDashboardModel.h"

namespace gateway_state_screens_test {

using namespace std::chrono_literals;

const QByteArray stoppedStatus = R"({"service":{"runtime":{"status":"stopped"}},"rpc":{"ok":false}})";
const QByteArray healthyStatus = R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})";

class GatewayStateScreens : public StateObjectFixture
{
protected:
    GatewayStateScreens()
    {
        openclaw.install(home);
        openclaw.node().reply({.arguments = {QStringLiteral("--version")}}, {.output = fixture(QStringLiteral("openclaw/version.txt"))});
        openclaw.node().reply({.arguments = words("agents list")}, {.output = R"([{"id":"main","isDefault":true}])"});
        openclaw.node().reply({.arguments = words("cron list")}, {.output = R"({"jobs":[]})"});
        // Whatever no test names fails at once, as a missing tool would.
        openclaw.node().reply({.exitCode = 1});
        dashboard.setState(state->home());
        dashboard.setModels(state->models());
        control.setState(state->home());
        control.setModels(state->models());
        board.setState(state->board());
        cron.setState(state->cron());
    }
    ~GatewayStateScreens() override { GatewayStatusService::shared().setSharingWindow(GatewayStatusService::sharingWindow); }

    static QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }
    void answerStatus(const FakeReply &reply) { openclaw.node().replyFirst({.arguments = words("gateway status")}, reply); }
    int statusRuns()
    {
        int runs = 0;
        for (const FakeCall &call : openclaw.node().calls())
            runs += call.arguments.contains(QStringLiteral("gateway")) && call.arguments.contains(QStringLiteral("status"));
        return runs;
    }
    // Home's refresh and the snapshot it asks for, to the moment both are applied, then the
    // readiness check the board and the job screen make.
    void refreshEverything()
    {
        state->home()->refreshHomeDashboard();
        ASSERT_TRUE(waitUntil(
            [this] { return !state->home()->isRefreshingHome() && !state->core()->runtimeSnapshotIsRefreshing(); }));
        state->cron()->refreshAutomationReadiness();
        ASSERT_TRUE(waitUntil([this] {
            return !state->cron()->automationReadinessIsLoading() && !state->agents()->agentsIsLoading() && !state->channels()->channelsIsLoading()
                   && !state->cron()->cronJobsIsLoading();
        }));
        settle();
    }

    // The tool's own service commands reach the fake.
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
    FakeOpenClaw openclaw;
    std::unique_ptr<InstallerViewModel> state = makeState();
    HomeDashboardModel dashboard;
    ControlCenterScreenModel control;
    KanbanBoardScreenModel board;
    CronJobsScreenModel cron;
};

TEST_F(GatewayStateScreens, OnlyAnAnswerThatSaysDownIsOfflineOnAnyScreen)
{
    // Nothing has answered yet.
    EXPECT_EQ(dashboard.gatewayValue(), QStringLiteral("Checking"));
    EXPECT_EQ(control.gatewayValue(), QStringLiteral("Checking..."));
    EXPECT_EQ(board.readinessLine(), QStringLiteral("Checking Gateway, agents, and delivery channels..."));
    EXPECT_EQ(cron.readinessLine(), QStringLiteral("Checking Gateway, agents, and delivery channels..."));
    EXPECT_TRUE(state->core()->runtimeSnapshot().routeLine().endsWith(QStringLiteral("Checking Gateway...")));

    // The status runs out of its time: the gateway is not answering, never offline.
    answerStatus({.exitCode = InstallerEngine::alarmExitCode});
    refreshEverything();
    EXPECT_EQ(state->core()->gatewayState(), GatewayState::NotAnswering);
    EXPECT_FALSE(state->core()->gatewayIsRunning());
    EXPECT_EQ(dashboard.gatewayValue(), QStringLiteral("Not answering"));
    EXPECT_EQ(control.gatewayValue(), QStringLiteral("Not answering"));
    for (const QString &line : {board.readinessLine(), cron.readinessLine()}) {
        EXPECT_TRUE(line.contains(QStringLiteral("OpenClaw Gateway is not answering"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("offline"), Qt::CaseInsensitive)) << line.toStdString();
    }
    EXPECT_TRUE(state->core()->runtimeSnapshot().routeLine().endsWith(QStringLiteral("Gateway not answering")));
    QStringList titles;
    for (const RuntimeIssue &issue : state->core()->runtimeSnapshot().issues)
        titles << issue.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("Gateway is not answering"))) << titles.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Gateway is offline")));

    // An answer that says it is down is offline everywhere.
    GatewayStatusService::shared().clear();
    answerStatus({.output = stoppedStatus});
    refreshEverything();
    EXPECT_EQ(state->core()->gatewayState(), GatewayState::Offline);
    EXPECT_EQ(dashboard.gatewayValue(), QStringLiteral("Offline"));
    EXPECT_EQ(control.gatewayValue(), QStringLiteral("Offline"));
    EXPECT_TRUE(board.readinessLine().startsWith(QStringLiteral("OpenClaw Gateway is offline")));
    EXPECT_TRUE(cron.readinessLine().startsWith(QStringLiteral("OpenClaw Gateway is offline")));
    EXPECT_TRUE(state->core()->runtimeSnapshot().routeLine().endsWith(QStringLiteral("Gateway offline")));
}

TEST_F(GatewayStateScreens, AStartRunsTheStatusOnceWhenOneRunIsSlowerThanTheSharingWindow)
{
    GatewayStatusService::shared().setSharingWindow(300ms);
    answerStatus({.output = healthyStatus, .delay = 1500ms});
    // Home asks; while its status runs the readiness check asks too; once it answered, Home asks
    // for a snapshot, which wants a recent status: the one that has just come is.
    state->home()->refreshHomeDashboard();
    state->cron()->refreshAutomationReadiness();
    ASSERT_TRUE(waitUntil([this] {
        return !state->home()->isRefreshingHome() && !state->core()->runtimeSnapshotIsRefreshing()
               && !state->cron()->automationReadinessIsLoading() && state->core()->runtimeSnapshot().health != RuntimeHealth::Checking;
    }));
    settle();
    EXPECT_EQ(statusRuns(), 1);
    EXPECT_EQ(dashboard.gatewayValue(), QStringLiteral("Online"));
    EXPECT_TRUE(state->core()->runtimeSnapshot().gatewayReady);
}

} // namespace gateway_state_screens_test
