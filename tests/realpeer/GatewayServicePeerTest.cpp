// The gateway service on a machine without a service manager, with the real gateway: installed,
// started, judged, restarted and stopped through the engine's gateway command, as every screen does.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SupervisedGateway.h"
#include "platform/GatewayServiceManager.h"
#include "support/ProcessTable.h"

#include <chrono>
#include <iostream>

using platform::SupervisedProcess;
using namespace std::chrono_literals;

namespace {

class GatewayServicePeer : public SupervisedGatewayPeerTest
{
protected:
    static QJsonObject answer(const ShellResult &result)
    {
        return InstallerEngine::firstJSONObject(result.output).value_or(QJsonObject());
    }
};

TEST_F(GatewayServicePeer, SupervisedGatewayRunsLikeAServiceAndLeavesNothingBehind)
{
    const int readyBefore = supervisedReadyLines();
    const ShellResult installed = engine.gatewayCLI(QStringLiteral("gateway install --force --json"), 90);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    EXPECT_EQ(answer(installed).value(QStringLiteral("ok")), QJsonValue(true));
    const ShellResult started = engine.gatewayCLI(QStringLiteral("gateway start --json"), 90);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    EXPECT_EQ(answer(started).value(QStringLiteral("result")), QStringLiteral("already-running"));

    // Runtime selection now names the service, as it names a LaunchAgent on a Mac.
    const auto selected = OpenClawRuntimeInstallation::managed(home(), platform::currentEnvironment());
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->serviceLabel, QStringLiteral("ai.openclaw.gateway"));
    EXPECT_EQ(selected->port, port);

    const auto began = std::chrono::steady_clock::now();
    // A booting gateway loads its plugins: status calls while it does (a Node start each) would
    // only take the processors it needs, so the first comes once it says it is ready.
    waitForSupervisedReadyLines(readyBefore + 1, 240s);
    const auto healthy = healthyStatus(180s);
    ASSERT_TRUE(healthy);
    std::cout << "[ gateway ] healthy after "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count()
              << " s\n";
    EXPECT_EQ(engine.gatewayStatusSummary(*healthy),
              QStringLiteral("Gateway running (supervised by Quillmere) and RPC healthy"));
    EXPECT_FALSE(InstallerEngine::gatewayIsStopped(*healthy));

    const auto first = SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(first);
    const int readyBeforeRestart = supervisedReadyLines();
    const ShellResult restarted = engine.gatewayCLI(QStringLiteral("gateway restart --json"), 90);
    ASSERT_EQ(restarted.exitCode, 0) << restarted.output.toStdString();
    const auto second = SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(second);
    EXPECT_NE(second->pid, first->pid);
    EXPECT_FALSE(!process_table::groupMembers(first->pid).isEmpty());
    waitForSupervisedReadyLines(readyBeforeRestart + 1, 240s);
    ASSERT_TRUE(healthyStatus(180s));

    const ShellResult stopped = engine.gatewayCLI(QStringLiteral("gateway stop --force --json"), 90);
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    EXPECT_EQ(answer(stopped).value(QStringLiteral("result")), QStringLiteral("stopped"));
    EXPECT_FALSE(!process_table::groupMembers(second->pid).isEmpty()) << "no process of the gateway is left";
    const ShellResult status = engine.gatewayCLI(statusArguments, 90);
    EXPECT_TRUE(InstallerEngine::gatewayIsStopped(status.output)) << status.output.toStdString();
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(status.output));
}

} // namespace
