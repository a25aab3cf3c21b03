// The engine's setup check against the real tool with no gateway: it fails with the real status's
// summary. That it passes with the gateway Quillmere supervises is checked by the model change
// (SupervisedModelChangePeer), which runs the check on its gateway before it changes anything.
#include "realpeer/GatewayPeerTest.h"

namespace {

using RepairEntryPeer = GatewayPeerTest;

TEST_F(RepairEntryPeer, SetupCheckWithoutAGatewayFailsWithTheRealStatusSummary)
{
    const StepResult result = engine.verifyOpenClawSetup();
    const QString last =
        engine.gatewayCLI(QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1"), 90).output;
    EXPECT_EQ(result, StepResult::fail(engine.gatewayStatusSummary(last)));
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(last)) << last.toStdString();
}

} // namespace
