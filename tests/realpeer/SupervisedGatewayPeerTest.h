#pragma once

#include "realpeer/GatewayPeerTest.h"

#include "platform/GatewayServiceManager.h"

// A real-peer test around the real gateway run as a service where this machine has no service
// manager (Quillmere supervises it behind the tool's own service commands); skipped on a machine
// with a service manager.
class SupervisedGatewayPeerTest : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        if (!HasFatalFailure()
            && platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
            GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
    }
};
