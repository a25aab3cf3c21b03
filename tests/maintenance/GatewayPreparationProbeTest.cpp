// What the preparation asks first and how it waits for a start: the gateway itself (a ready answer
// needs no status on a chat turn's way, and a start is verified by its ready answer without a
// status while it says it is starting), a healthy answer of moments ago, the release's legacy
// files, a running process only waited for, and two healthy polls in a row.
#include "GatewayPreparationFixture.h"

#include "maintenance/OpenClawActivationBlock.h"

#include <QtCore/QFile>

#include <functional>
#include <memory>
#include <numeric>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using namespace gateway_preparation_test;

namespace {

// The gateway's own readiness answer, in the order the preparation asks for it; the last repeats.
std::function<GatewayProbe::Reading()> probeAnswers(QList<GatewayProbe::State> states)
{
    auto left = std::make_shared<QList<GatewayProbe::State>>(std::move(states));
    return [left] {
        GatewayProbe::Reading reading;
        reading.state = left->size() > 1 ? left->takeFirst() : left->first();
        return reading;
    };
}

} // namespace

TEST_F(GatewayPreparation, AGatewayThatAnswersItsProbeIsSentToWithoutAStatusUnlessARepairWasAskedFor)
{
    statuses({{InstallerEngine::alarmExitCode, QString()}}); // a status would run out of its time
    maintenance().probeGateway = probeAnswers({GatewayProbe::State::Ready});
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));
    EXPECT_TRUE(script.lines.isEmpty()) << "no status command on a turn's way";

    // A repair the user asked for checks the status all the same.
    statuses({{0, kHealthy}});
    EXPECT_EQ(prepare(true), StepResult::ok(kHealthyText));
    EXPECT_EQ(ran(kStatus), 1);
}

TEST_F(GatewayPreparation, AStartIsVerifiedByTheGatewaysReadyAnswerWithoutAStatusWhileItStarts)
{
    using State = GatewayProbe::State;
    const QString readyText = QStringLiteral(
        "Gateway service is running and answered its readiness check. No chat request was replayed.");
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));
    // Down: started; then it says it is starting, and then that it is ready.
    statuses({{1, kStopped}});
    maintenance().probeGateway = probeAnswers({State::NoAnswer, State::NoAnswer, State::Starting, State::Starting, State::Ready});
    EXPECT_EQ(prepare(), StepResult::ok(readyText));
    EXPECT_EQ(ran(QStringLiteral("gateway start --json")), 1);
    EXPECT_EQ(ran(kStatus), 2) << "the first check and the first poll; none while the gateway says it starts";

    // A gateway found starting is only waited for: nothing is validated or started, no status runs.
    script.clear(kStatus);
    script.lines.clear();
    maintenance().probeGateway = probeAnswers({State::Starting, State::Starting, State::Ready});
    EXPECT_EQ(prepare(), StepResult::ok(readyText));
    EXPECT_TRUE(script.lines.isEmpty());
    EXPECT_TRUE(reports.contains(QStringLiteral("The Gateway process is running. Waiting for RPC without restarting it...")));
}

TEST_F(GatewayPreparation, AGatewayThatAnsweredHealthyMomentsAgoIsTakenAtItsWordButPendingRepairsStillRefuse)
{
    statuses({{1, kStopped}});
    maintenance().answeredHealthyRecently = [] { return true; };
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));
    EXPECT_TRUE(script.lines.isEmpty()) << "no status of its own";
    EXPECT_FALSE(reports.contains(QStringLiteral("Checking the Gateway used by this chat...")));

    // Cheap file checks come first all the same.
    OpenClawActivationBlock::save(home.path(), *OpenClawRuntimeInstallation::managed(home.path(), {}),
                                  QStringLiteral("plugin-repair-pending"));
    EXPECT_EQ(prepare(false).state, InstallState::Fail);
    EXPECT_TRUE(script.lines.isEmpty());
}

TEST_F(GatewayPreparation, LegacyApprovalFilesCountOnlyOnTheReleaseThatStillReadsThem)
{
    statuses({{0, kHealthy}});
    home.write(QStringLiteral(".openclaw/exec-approvals.json.doctor-importing"), "{}");
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));

    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.8.1"));
    EXPECT_EQ(prepare(), StepResult::fail(QStringLiteral(
                             "Legacy exec approvals exist and need migration. No request was sent. Use Repair Gateway to "
                             "back up the state and migrate the existing permissions without resetting them.")));
    EXPECT_FALSE(handedOver());
    EXPECT_FALSE(touchedTheService());

    // With permission the repair transaction migrates them.
    prepare(true);
    EXPECT_TRUE(handedOver());
}

TEST_F(GatewayPreparation, ARunningProcessThatDoesNotAnswerIsOnlyWaitedFor)
{
    home.write(QStringLiteral(".openclaw/logs/gateway.err.log"), "old failure: error before the baseline\n");
    statuses({{1, kRunningUnanswered}});
    script.onCall(kStatus, [this](const QString &) {
        QFile log(home.filePath(QStringLiteral(".openclaw/logs/gateway.err.log")));
        if (log.open(QIODevice::Append))
            log.write("listen EADDRINUSE: port taken\n");
        return ShellResult{1, kRunningUnanswered};
    });
    const StepResult result = prepare(true);
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_THAT(result.message.toStdString(),
                StartsWith("Gateway recovery stopped: The running process was left untouched.\n\nGateway is not ready."));
    // The failure report quotes the gateway's own log.
    EXPECT_THAT(result.message.toStdString(), HasSubstr("listen EADDRINUSE"));
    EXPECT_THAT(result.message.toStdString(), EndsWith(kStopTail.toStdString()));
    EXPECT_TRUE(reports.contains(QStringLiteral("The Gateway process is running. Waiting for RPC without restarting it...")));
    EXPECT_EQ(ran(kStatus), 7);
    EXPECT_FALSE(touchedTheService());
    EXPECT_FALSE(handedOver());
}

TEST_F(GatewayPreparation, AStartedServiceMustAnswerTwoPollsInARow)
{
    const ShellResult healthy{0, kHealthy};
    const ShellResult unhealthy{1, kRunningUnanswered};
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));

    statuses({{1, kStopped}, healthy, unhealthy, healthy, healthy});
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_EQ(ran(kStatus), 5);
    EXPECT_EQ(ran(QStringLiteral("gateway start --json")), 1);
    EXPECT_THAT(script.linesFor(QStringLiteral("gateway start")).first().toStdString(), StartsWith("perl -e 'alarm 45;"));
    EXPECT_EQ(ran(kValidate), 1);

    waits.clear();
    statuses({{1, kStopped}, healthy, unhealthy, healthy, unhealthy, healthy, unhealthy});
    const StepResult alternating = prepare();
    EXPECT_THAT(alternating.message.toStdString(),
                StartsWith("Gateway recovery stopped: The service start did not restore RPC health.\n{\"ok\": true, "
                           "\"result\": \"started\"}\nGateway is not ready."));
    // Its process runs and its logs show no failure: it is polled on until the deadline.
    EXPECT_EQ(ran(kStatus), 5 + 22);
    EXPECT_EQ(std::accumulate(waits.cbegin(), waits.cend(), 0.0), 90);
}
