// The state object's restore of a recovery point against the real tool: the profile the tool set up
// comes back, and the gateway it restarts answers again. Before the restore, the runtime snapshot
// reads the running gateway as every screen does.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/RuntimeSnapshotResolver.h"
#include "platform/Preferences.h"
#include "platform/SupervisedProcess.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QThreadPool>

#include <iostream>

using namespace std::chrono_literals;

namespace {

class RecoveryRestartPeer : public SupervisedGatewayPeerTest
{
};

// Boots the supervised gateway twice on purpose: what is checked is that a restored profile is
// served by a restarted gateway (a new process that answers again), and each boot spends most of
// its time loading the gateway's plugins. The runtime snapshot of the profile the tool set up is
// read from the first boot, which it only looks at, rather than from a boot of its own.
TEST_F(RecoveryRestartPeer, RuntimeSnapshotThenRestoredProfileAndARestartedGatewayThatAnswersAgain)
{
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());

    // A local-model agent made system agent, on a running gateway.
    const RuntimeSnapshot snapshot = RuntimeSnapshotResolver().capture(1);
    std::cout << "[ snapshot ] " << snapshot.routeLine().toStdString() << "\n[ snapshot ] "
              << snapshot.openClawVersion.toStdString() << "; " << snapshot.gatewayDetail.left(300).toStdString() << '\n';
    EXPECT_TRUE(snapshot.gatewayReady) << snapshot.gatewayDetail.toStdString();
    EXPECT_TRUE(snapshot.routeLine().endsWith(QStringLiteral("Gateway online"))) << snapshot.routeLine().toStdString();
    EXPECT_EQ(snapshot.route, RuntimeRoute::Local);
    EXPECT_EQ(snapshot.modelID, localAgentModel);
    EXPECT_TRUE(snapshot.authReady);
    // No LM Studio on this machine: its model cannot be listed either.
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Model not available"));
    EXPECT_EQ(snapshot.issues.size(), 1);
    EXPECT_EQ(snapshot.issues.value(0).id, QStringLiteral("lmstudio"));
    EXPECT_EQ(snapshot.issues.value(0).title, QStringLiteral("LM Studio is not installed"));
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_EQ(snapshot.connectedChannels, 1);

    const auto before = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(before);

    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{});
    RecoveryController &recovery = *state.recovery();
    std::optional<RecoveryPoint> made;
    recovery.createRecoveryPoint(QStringLiteral("Manual backup"), [&made](const std::optional<RecoveryPoint> &point) {
        made = point ? point : RecoveryPoint{};
    });
    ASSERT_TRUE(MainThreadWait::until([&made] { return made.has_value(); }));
    ASSERT_FALSE(made->id.isEmpty()) << recovery.recoveryStatus().toStdString();

    // The tool itself changes the profile afterwards: `main` takes over as system agent.
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("main")));
    ASSERT_NE(engine.getCurrentModel(), localAgentModel);

    const int readyBefore = supervisedReadyLines();
    recovery.restoreLatestRecoveryPoint();
    ASSERT_TRUE(recovery.recoveryRestoreConfirmation().isPresented());
    recovery.answerRecoveryRestore(true);
    ASSERT_TRUE(MainThreadWait::until(
        [&recovery] { return recovery.recoveryStatus().startsWith(QLatin1String("Config snapshot restored")); }, 180000))
        << recovery.recoveryStatus().toStdString();
    EXPECT_EQ(recovery.recoveryStatus(), QStringLiteral("Config snapshot restored and Gateway restart requested"));
    EXPECT_EQ(engine.getCurrentModel(), localAgentModel);

    const auto after = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(after);
    EXPECT_NE(after->pid, before->pid) << "the gateway was restarted";
    // The restarted gateway loads its plugins again, for minutes on a busy machine, and status calls
    // while it does would take the processors it needs: the first comes once it says it is ready.
    waitForSupervisedReadyLines(readyBefore + 1, 240s);
    EXPECT_TRUE(healthyStatus(240s));

    // The snapshot refresh the restore asked for ends before the state object goes.
    EXPECT_TRUE(MainThreadWait::until([&state] { return !state.core()->runtimeSnapshotIsRefreshing(); }, 120000));
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
