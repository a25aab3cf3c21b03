// The state object's restore of a recovery point against the real tool: the profile the tool set up
// comes back, and the gateway it restarts answers again.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "platform/Preferences.h"
#include "platform/SupervisedProcess.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QThreadPool>

using namespace std::chrono_literals;

namespace {

class RecoveryRestartPeer : public SupervisedGatewayPeerTest
{
};

// Boots the supervised gateway twice on purpose: what is checked is that a restored profile is
// served by a restarted gateway (a new process that answers again), and each boot spends most of
// its time loading the gateway's plugins.
TEST_F(RecoveryRestartPeer, RestoredProfileAndARestartedGatewayThatAnswersAgain)
{
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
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
