// The Home refresh and the control centre's restart and doctor repair against the real tool: no
// gateway reads offline with the chat agent's local model; the gateway Quillmere supervises reads
// online, restarts with its two lines and answers again; the doctor repair takes a recovery point
// and leaves its start line and one step line.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

using namespace std::chrono_literals;

namespace {

class HomePeer : public SupervisedGatewayPeerTest
{
protected:
    // One Home refresh, to the moment its answer has been applied. A refresh runs several of the
    // tool's commands, each a Node start that a busy machine may take long over.
    static bool refreshed(InstallerViewModel &state)
    {
        state.home()->refreshHomeDashboard();
        return MainThreadWait::until([&state] { return !state.home()->isRefreshingHome(); }, 180000);
    }
    static bool actionDone(InstallerViewModel &state, int limitMilliseconds)
    {
        return MainThreadWait::until([&state] { return !state.home()->controlCenterActionRunning(); }, limitMilliseconds);
    }
};

// The slowest real-tool test, and one journey on purpose: the Home screen's refresh, restart and
// doctor are each shown with the gateway as the one before left it. It boots the supervised gateway
// twice (its start, then the restart; tens of seconds each, most of it the gateway loading its
// plugins) and runs the tool's doctor repair, which reads the whole state and makes a recovery
// point; the refreshes between are what the user sees. Splitting it would boot the gateway as
// often again.
TEST_F(HomePeer, RefreshRestartAndDoctorAgainstTheRealTool)
{
    // The tool validates a default model against its provider's key; an agent of its own with the
    // local model, made the chat agent, needs none.
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));

    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{});

    ASSERT_TRUE(refreshed(state));
    EXPECT_FALSE(state.core()->gatewayIsRunning()) << "no gateway runs yet";
    EXPECT_EQ(state.core()->currentModel(), localAgentModel);
    EXPECT_EQ(state.home()->selectedControlModel(), QStringLiteral("kimi")) << "a local model is no control model";

    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    ASSERT_TRUE(refreshed(state));
    EXPECT_TRUE(state.core()->gatewayIsRunning());

    state.core()->setControlCenterLogs(QStringLiteral("[OK] an earlier line\n"));
    const int readyBefore = supervisedReadyLines();
    state.home()->restartGatewayAction();
    ASSERT_TRUE(actionDone(state, 180000));
    EXPECT_EQ(state.core()->controlCenterLogs(), QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n"));
    // The restarted gateway loads its plugins again: status calls while it does (a Node start each)
    // would only take the processors it needs, so the first comes once it says it is ready.
    waitForSupervisedReadyLines(readyBefore + 1, 240s);
    ASSERT_TRUE(healthyStatus(180s));
    // The restart's own refresh may have asked while the gateway was still starting, and a status
    // answered moments ago serves a refresh: on a slow machine the first refresh after the status
    // above can still show that answer, and a later one shows the gateway again.
    EXPECT_TRUE(MainThreadWait::until([&state] { return refreshed(state) && state.core()->gatewayIsRunning(); }, 120000))
        << "the restarted gateway answers again";

    state.recovery()->setRecoveryPoints({});
    state.home()->runDoctor();
    ASSERT_TRUE(actionDone(state, 420000)) << state.core()->controlCenterLogs().toStdString();
    EXPECT_FALSE(state.recovery()->recoveryPoints().isEmpty()) << state.recovery()->recoveryStatus().toStdString();
    // Offline, the transaction cannot reach npm: the shape, not the outcome.
    const QString log = state.core()->controlCenterLogs();
    static const QRegularExpression stepLine(QStringLiteral(R"(^\[(OK|FAIL|SKIP|PENDING)\] )"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Running doctor repair...\n"))) << log.toStdString();
    EXPECT_TRUE(stepLine.match(log.section(QLatin1Char('\n'), 1)).hasMatch()) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QLatin1Char('\n')));

    // The refreshes the actions asked for end before the state object goes.
    EXPECT_TRUE(MainThreadWait::until([&state] { return !state.core()->runtimeSnapshotIsRefreshing(); }, 120000));
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
