// Another program of this user answers "ready" on the gateway's configured port while no gateway
// runs: the real tool is installed and configured for that port, yet neither the guided setup's
// start verification nor a chat turn's preparation takes that answer for the gateway.
#include "realpeer/GatewayPeerTest.h"

#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"

#include "support/FakeGatewayProbe.h"

namespace {

class GatewayProbeForeignPeer : public GatewayPeerTest
{
};

} // namespace

TEST_F(GatewayProbeForeignPeer, AnotherProgramOnTheGatewaysPortVerifiesNoStartAndPreparesNoTurn)
{
    FakeGatewayProbe other(FakeGatewayProbe::Scenario::Ready, FakeGatewayProbe::Holder::AnotherProgram, port);
    ASSERT_EQ(other.port(), port) << "the gateway's port was taken";
    GatewayStatusService::shared().clear();

    const GatewayProbe::Reading reading = GatewayProbe::shared().freshRead();
    EXPECT_EQ(reading.state, GatewayProbe::State::Foreign) << reading.detail.toStdString();
    EXPECT_EQ(GatewayProbe::shared().foreignPort(), port);

    const StepResult verified = engine.verifyOpenClawSetup();
    EXPECT_NE(verified.state, InstallState::Ok) << verified.message.toStdString();
    EXPECT_EQ(verified.message.indexOf(QStringLiteral("gateway RPC healthy")), -1) << verified.message.toStdString();

    const StepResult prepared = engine.prepareChatGateway(false, {});
    EXPECT_NE(prepared.state, InstallState::Ok) << prepared.message.toStdString();
    EXPECT_EQ(prepared.message.indexOf(QStringLiteral("Gateway RPC is healthy")), -1) << prepared.message.toStdString();
    EXPECT_FALSE(GatewayStatusService::shared().recentlyHealthy(GatewayStatusService::currentKey()));
    EXPECT_GT(other.readinessRequests(), 0) << "the probe asked the port";
}
