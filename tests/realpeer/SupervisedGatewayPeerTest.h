#pragma once

#include "realpeer/GatewayPeerTest.h"

// The fixture of the real-peer tests that need the gateway Quillmere supervises where the machine
// has no service manager (behind the tool's own service commands), stopped on tear-down by
// GatewayPeerTest. Tests start it when their state is ready (an agent added first, say); on a
// machine with a service manager they are skipped.
class SupervisedGatewayPeerTest : public GatewayPeerTest
{
protected:
    void SetUp() override;

    // Installed and started as the application does it, then the status polled until healthy.
    // Fails the test (fatally) when any of it does not happen.
    void startSupervisedGateway();
};
