// The real gateway asked itself: its readiness answers read while it starts and once it runs, for
// the gateway Quillmere supervises and for one started by hand, and every reader that shows whether
// it answers served by them without a status command.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "home/HomeController.h"

#include <QtCore/QStringList>

#include <thread>

using namespace std::chrono_literals;

namespace {

// The probe's readings from now until the gateway says it is ready (or `limit` passes), each
// "<state>: <detail>", so that a failure shows what the gateway said as it started.
struct StartReadings
{
    bool ready = false;
    QStringList seen;
    // Every answer of the gateway itself was understood: a 200 as ready, a 503 by its start-up
    // answer (starting, or started and not yet ready, which the status then decides).
    bool everyAnswerUnderstood = true;
};

StartReadings readUntilReady(int port, std::chrono::seconds limit)
{
    StartReadings readings;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const GatewayProbe::Reading reading = GatewayProbe::probe(port);
        const QString state = reading.state == GatewayProbe::State::Ready      ? QStringLiteral("ready")
                            : reading.state == GatewayProbe::State::Starting ? QStringLiteral("starting")
                                                                             : QStringLiteral("no answer");
        const QString line = state + QStringLiteral(": ") + reading.detail;
        if (readings.seen.isEmpty() || readings.seen.last() != line)
            readings.seen.append(line);
        if ((reading.detail.startsWith(QLatin1String("HTTP 200")) && !reading.ready())
            || reading.detail == QLatin1String("HTTP 503"))
            readings.everyAnswerUnderstood = false;
        if (reading.ready()) {
            readings.ready = true;
            return readings;
        }
        std::this_thread::sleep_for(100ms);
    }
    return readings;
}

// Every reader that shows the gateway, as it asks: none of them starts a status command.
void expectEveryReaderSeesItAnswerWithoutAStatus(const InstallerEngine &engine)
{
    GatewayStatusService &statuses = GatewayStatusService::shared();
    statuses.clear();
    GatewayProbe::shared().clear();
    const int runs = statuses.runsStarted();
    const GatewayStatusService::Answer shown = GatewayStatusService::status(engine);
    EXPECT_TRUE(shown.healthy);
    EXPECT_TRUE(shown.probed);
    EXPECT_TRUE(HomeController::readGatewayAndModel(engine, GatewayStatusService::Clock::now()).gatewayHealthy);
    EXPECT_EQ(statuses.runsStarted(), runs);
    // A chat turn's preparation goes on at once.
    EXPECT_EQ(engine.prepareChatGateway(false, {}).state, InstallState::Ok);
    EXPECT_EQ(statuses.runsStarted(), runs);
}

class GatewayProbePeer : public SupervisedGatewayPeerTest
{
};
class GatewayProbeHandStartedPeer : public GatewayPeerTest
{
};

} // namespace

TEST_F(GatewayProbePeer, TheSupervisedGatewayAnswersStartingThenReadyAndEveryScreenReadsThat)
{
    ASSERT_NO_FATAL_FAILURE(installAndStartGateway());
    const StartReadings readings = readUntilReady(port, 240s);
    const std::string said = readings.seen.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(readings.ready) << said << "\n--- gateway log:\n" << gatewayLog().toStdString();
    EXPECT_TRUE(readings.everyAnswerUnderstood) << said;
    // The shared reading finds the same port as the status does, from the configuration.
    EXPECT_EQ(GatewayProbe::port(home(), platform::currentEnvironment()), port);
    expectEveryReaderSeesItAnswerWithoutAStatus(engine);
    // The start verification takes its readiness answer too.
    EXPECT_EQ(engine.verifyOpenClawSetup().state, InstallState::Ok);

    // Stopped: nothing answers on its port, and the status decides again.
    const ShellResult stopped = engine.gatewayCLI(QStringLiteral("gateway stop --force --json"), 90);
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    EXPECT_EQ(GatewayProbe::probe(port).state, GatewayProbe::State::NoAnswer);
    GatewayProbe::shared().clear();
    EXPECT_FALSE(GatewayStatusService::freshStatus(engine).healthy);
}

TEST_F(GatewayProbeHandStartedPeer, AGatewayStartedByHandAnswersAndIsShownRunning)
{
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();
    const StartReadings readings = readUntilReady(port, 240s);
    const std::string said = readings.seen.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(readings.ready) << said << "\n--- gateway:\n" << gateway.outputTail();
    EXPECT_TRUE(readings.everyAnswerUnderstood) << said;
    expectEveryReaderSeesItAnswerWithoutAStatus(engine);

    // The status, for what only it knows: no service runs it, yet it answers.
    const GatewayStatusService::Answer full = GatewayStatusService::fullStatus(engine, GatewayStatusService::Clock::now());
    EXPECT_TRUE(full.healthy) << full.result.output.toStdString();
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(full.result.output));
}
