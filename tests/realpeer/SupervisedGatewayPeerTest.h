#pragma once

#include "realpeer/GatewayPeerTest.h"

// The fixture of the real-peer tests that need the gateway Quillmere supervises where the machine
// has no service manager: installed and started as the application does it, through the engine's
// gateway command, and stopped on tear-down by GatewayPeerTest. Tests start it when their state is
// ready (an agent added first, say); on a machine with a service manager they are skipped.
class SupervisedGatewayPeerTest : public GatewayPeerTest
{
protected:
    void SetUp() override;

    // `gateway install --force --json`, then `gateway start --json`, each through gatewayCLI, then
    // the status polled until healthy. Fails the test (fatally) when any of it does not happen.
    void startSupervisedGateway();
};
