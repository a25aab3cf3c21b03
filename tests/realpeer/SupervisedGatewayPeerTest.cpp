#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/SupervisedGateway.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"
#include "platform/SupervisedProcess.h"

#include <thread>

using namespace std::chrono_literals;

void SupervisedGatewayPeerTest::SetUp()
{
    RealPeerTest::SetUp();
    if (HasFatalFailure())
        return;
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
    port = RealPeer::freeLoopbackPort();
    ASSERT_GT(port, 0);
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(port));
}

void SupervisedGatewayPeerTest::TearDown()
{
    // Whatever happened, the gateway does not outlive the test.
    if (const auto record = platform::SupervisedProcess::readRecord(pidFile()))
        platform::SupervisedProcess::stop(*record, 10s);
    RealPeerTest::TearDown();
}

QString SupervisedGatewayPeerTest::pidFile() const
{
    return SupervisedGateway::pidFile(home() + QStringLiteral("/.openclaw"));
}

QString SupervisedGatewayPeerTest::gatewayLog() const
{
    return QString::fromUtf8(
        platform::FileSystem::readRegularFile(SupervisedGateway::logFile(home() + QStringLiteral("/.openclaw")), 1 << 22)
            .value_or(QByteArray())
            .right(3000));
}

void SupervisedGatewayPeerTest::installAndStartGateway()
{
    const ShellResult installed = engine.gatewayCLI(QStringLiteral("gateway install --force --json"), 90);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const ShellResult started = engine.gatewayCLI(QStringLiteral("gateway start --json"), 90);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
}

std::optional<QString> SupervisedGatewayPeerTest::healthyStatus(std::chrono::seconds limit)
{
    QString last;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        last = engine.gatewayCLI(statusArguments, 25).output;
        if (InstallerEngine::gatewayIsHealthy(last))
            return last;
        std::this_thread::sleep_for(1s);
    }
    ADD_FAILURE() << "never healthy; last status:\n"
                  << last.right(2000).toStdString() << "\n--- gateway log:\n"
                  << gatewayLog().toStdString();
    return std::nullopt;
}
