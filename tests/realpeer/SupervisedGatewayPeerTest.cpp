#include "realpeer/SupervisedGatewayPeerTest.h"

#include "platform/GatewayServiceManager.h"

using namespace std::chrono_literals;

void SupervisedGatewayPeerTest::SetUp()
{
    GatewayPeerTest::SetUp();
    if (HasFatalFailure())
        return;
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
}

void SupervisedGatewayPeerTest::startSupervisedGateway()
{
    const ShellResult installed = engine.gatewayCLI(QStringLiteral("gateway install --force --json"), 90);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const ShellResult started = engine.gatewayCLI(QStringLiteral("gateway start --json"), 90);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    // A cold start loads every plugin; on a busy machine that takes minutes.
    ASSERT_TRUE(statusWhen([](const QString &status) { return InstallerEngine::gatewayIsHealthy(status); }, 240s));
}
