// The gateway made ready before a chat request, and the update's final Doctor check, against the
// real tool on a machine without a service manager.
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/SharedForegroundGateway.h"

#include "engine/InstallerEngine.h"
#include "engine/SupervisedGateway.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/GatewayServiceManager.h"

#include <QtCore/QFile>

#include <chrono>

using platform::ChildProcess;
using platform::SupervisedProcess;
using namespace std::chrono_literals;

namespace {

class GatewayPreparationPeer : public GatewayPeerTest
{
protected:
    // Built as the chat's preparation builds it: the login-shell runner with separate diagnostics
    // and the profile guard.
    OpenClawRuntimeMaintenance maintenance() const
    {
        return OpenClawRuntimeMaintenance(
            home(), platform::currentEnvironment(),
            [this](const QString &command) { return engine.runShell(command, true, true); },
            [this](const QString &line) { reports.append(line); });
    }

    mutable QStringList reports;
};

TEST_F(GatewayPreparationPeer, TheFinalDoctorCheckReadsTheRealPostUpgradeDoctor)
{
    const auto doctor = [this] {
        const auto run = openclaw({QStringLiteral("doctor"), QStringLiteral("--post-upgrade"), QStringLiteral("--json")});
        return ShellResult{run.exitStatus, ChildProcess::decode(run.output) + ChildProcess::decode(run.errors)};
    };
    // A state whose plugin index was never built: every probe runs, one finds it missing (exit 1).
    const ShellResult missingIndex = doctor();
    EXPECT_FALSE(OpenClawRuntimeMaintenance::postUpgradeDoctorConfirmsPlugins(missingIndex))
        << missingIndex.output.toStdString();
    EXPECT_TRUE(missingIndex.output.contains(QStringLiteral("plugin.index_unavailable")));

    const auto refreshed = openclaw({QStringLiteral("plugins"), QStringLiteral("registry"), QStringLiteral("--refresh")});
    ASSERT_EQ(refreshed.exitStatus, 0) << RealPeer::printed(refreshed).toStdString();
    const ShellResult clean = doctor();
    EXPECT_TRUE(OpenClawRuntimeMaintenance::postUpgradeDoctorConfirmsPlugins(clean))
        << clean.exitCode << "\n" << clean.output.toStdString();
}

TEST_F(GatewayPreparationPeer, TheSupervisedGatewayIsHealthyAtOnce)
{
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
    ASSERT_NO_FATAL_FAILURE(installAndStartGateway());
    ASSERT_TRUE(healthyStatus(240s));
    const auto before = SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(before);

    // The real tool calls every gateway "diagnostic-only" here; the supervised one is the service's own.
    EXPECT_EQ(maintenance().prepareGateway(false),
              StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed.")));
    const auto after = SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->pid, before->pid);
}

using GatewayPreparationByHandPeer = SharingTheGatewayRunByHand<GatewayPreparationPeer>;

TEST_F(GatewayPreparationByHandPeer, AGatewayRunByHandIsNeitherStartedInstalledNorRestarted)
{
    const bool answered = answeringStatus(gateway(), 240s).has_value();
    const StepResult result = answered ? maintenance().prepareGateway(false) : StepResult{};
    const bool stillRunning = !gateway().hasEnded();
    const qint64 pid = gateway().pid();

    ASSERT_TRUE(answered) << "the gateway never answered:\n" << gateway().outputTail();
    // It answers its own readiness probe: a chat turn goes on to it, with no status of its own.
    EXPECT_EQ(result, StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed.")));
    EXPECT_TRUE(stillRunning) << "pid " << pid << " was ended";
    EXPECT_FALSE(QFile::exists(pidFile())) << "nothing was started beside it";
    EXPECT_FALSE(reports.contains(QStringLiteral("Starting the existing Gateway service...")));
    EXPECT_FALSE(reports.contains(QStringLiteral("Installing the Gateway service from the selected runtime...")));
}

} // namespace
