// The engine's setup check against the real tool: with no gateway it fails with the real status's
// summary; with the gateway Quillmere supervises it passes.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include <gmock/gmock.h>

using testing::StartsWith;

namespace {

using RepairEntryPeer = GatewayPeerTest;
using SupervisedRepairEntryPeer = SupervisedGatewayPeerTest;

TEST_F(RepairEntryPeer, SetupCheckWithoutAGatewayFailsWithTheRealStatusSummary)
{
    const StepResult result = engine.verifyOpenClawSetup();
    const QString last =
        engine.gatewayCLI(QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1"), 90).output;
    EXPECT_EQ(result, StepResult::fail(engine.gatewayStatusSummary(last)));
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(last)) << last.toStdString();
}

TEST_F(SupervisedRepairEntryPeer, SetupCheckPassesWithTheSupervisedGateway)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    const StepResult result = engine.verifyOpenClawSetup();
    EXPECT_EQ(result.state, InstallState::Ok) << result.message.toStdString();
    EXPECT_THAT(result.message.toStdString(), StartsWith("OpenClaw ready (OpenClaw 2026.9.6"));
    EXPECT_THAT(result.message.toStdString(), testing::EndsWith("); gateway RPC healthy"));
}

} // namespace
