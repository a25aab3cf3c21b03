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
    const int readyBefore = supervisedReadyLines();
    ASSERT_NO_FATAL_FAILURE(installAndStartGateway());
    // A cold start loads every plugin; on a busy machine that takes minutes. Status calls while it
    // does would only take the processors it needs: the first comes once it says it is ready.
    waitForSupervisedReadyLines(readyBefore + 1, 240s);
    ASSERT_TRUE(healthyStatus(240s));
}
