// The gateway asked itself: its readiness answer on loopback read for every case a machine meets
// (ready, starting, a failing channel, another server, refused, silent), the port the status
// reaches, and every reader that shows whether the gateway answers served by it without a status.
#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"

#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeGatewayProbe.h"
#include "support/TemporaryHome.h"

#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace gateway_probe_test {

using namespace std::chrono_literals;
using Scenario = FakeGatewayProbe::Scenario;
using State = GatewayProbe::State;

// Points the shared probe at a port for one test and turns it back off after.
class ProbePort
{
public:
    explicit ProbePort(std::optional<int> port) { GatewayProbe::shared().setPortOverride(port); }
    ~ProbePort() { GatewayProbe::shared().setPortOverride(std::optional<int>()); }
};

TEST(GatewayProbe, ReadsOnlyTheGatewaysOwnReadyAnswerAsReady)
{
    struct Case
    {
        const char *name;
        Scenario scenario;
        State expected;
    };
    const Case cases[] = {
        {"ready", Scenario::Ready, State::Ready},
        {"starting", Scenario::Starting, State::Starting},
        {"a started gateway whose channel fails", Scenario::StartedNotReady, State::NoAnswer},
        {"another server's page", Scenario::NotJSON, State::NoAnswer},
    };
    FakeGatewayProbe server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setScenario(c.scenario);
        const GatewayProbe::Reading reading = GatewayProbe::probe(server.port());
        EXPECT_EQ(reading.state, c.expected) << reading.detail.toStdString();
    }
}

TEST(GatewayProbe, ARefusedOrSilentPortIsNoAnswerWithinTheLimit)
{
    const GatewayProbe::Reading refused = GatewayProbe::probe(FakeGatewayProbe::closedPort());
    EXPECT_EQ(refused.state, State::NoAnswer);

    FakeGatewayProbe silent(Scenario::Silent);
    const auto started = std::chrono::steady_clock::now();
    const GatewayProbe::Reading slow = GatewayProbe::probe(silent.port(), 300ms);
    EXPECT_EQ(slow.state, State::NoAnswer);
    EXPECT_NE(slow.detail.indexOf(QStringLiteral("no answer")), -1) << slow.detail.toStdString();
    // The waiter gives up at its limit, whatever the server does; the bound only catches a wait
    // that ignores the limit altogether.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(GatewayProbe, AsksThePortTheStatusReaches)
{
    CleanOpenClawEnvironment environment;
    const TemporaryHome home;
    const auto port = [&home] { return GatewayProbe::port(home.path(), platform::currentEnvironment()); };

    // Nothing configured and no OpenClaw: nothing to ask (whatever answers there is not ours).
    EXPECT_EQ(port(), std::nullopt);
    home.write(QStringLiteral(".local/bin/openclaw"), "#!/bin/sh\n");
    QFile::setPermissions(home.path() + QStringLiteral("/.local/bin/openclaw"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(port(), 18789); // nothing configured: the gateway's default
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "local", "port": 19123}})");
    EXPECT_EQ(port(), 19123);
    environment.set(QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("19555"));
    EXPECT_EQ(port(), 19555);
    environment.unset(QStringLiteral("OPENCLAW_GATEWAY_PORT"));
    // A remote gateway is not on this machine's loopback.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "remote", "port": 19123}})");
    EXPECT_EQ(port(), std::nullopt);
}

TEST(GatewayProbe, AReadyGatewayAnswersEveryScreenWithoutAStatusAndAnythingElseRunsOne)
{
    const TemporaryHome home;
    GatewayStatusService &statuses = GatewayStatusService::shared();
    statuses.clear();
    FakeGatewayProbe server;
    const ProbePort port(server.port());
    const InstallerEngine engine;

    const int runs = statuses.runsStarted();
    const GatewayStatusService::Answer ready = GatewayStatusService::status(engine);
    EXPECT_TRUE(ready.healthy);
    EXPECT_TRUE(ready.probed);
    const GatewayStatusService::Answer asked = GatewayStatusService::freshStatus(engine);
    EXPECT_TRUE(asked.healthy);
    EXPECT_EQ(statuses.runsStarted(), runs) << "no status command runs while the gateway answers its probe";
    // What the gateway says of itself is a verdict a chat turn may go on.
    EXPECT_TRUE(statuses.recentlyHealthy(GatewayStatusService::currentKey()));

    // A gateway that is starting is no answer: the status decides, as before.
    server.setScenario(Scenario::Starting);
    GatewayProbe::shared().clear();
    const GatewayStatusService::Answer starting = GatewayStatusService::freshStatus(engine);
    EXPECT_FALSE(starting.probed);
    EXPECT_FALSE(starting.healthy);
    EXPECT_EQ(statuses.runsStarted(), runs + 1);
}

TEST(GatewayProbe, ReadersShareOneRecentReading)
{
    FakeGatewayProbe server;
    const ProbePort port(server.port());
    GatewayProbe &probe = GatewayProbe::shared();
    const int before = server.readinessRequests();
    for (int reader = 0; reader < 5; ++reader)
        EXPECT_TRUE(probe.read().ready());
    EXPECT_EQ(server.readinessRequests() - before, 1);
    // A start being verified asks again.
    EXPECT_TRUE(probe.freshRead().ready());
    EXPECT_EQ(server.readinessRequests() - before, 2);
}

TEST(GatewayProbe, ATestProcessAsksNoGatewayUnlessPointedAtOne)
{
    // Another program's gateway on this machine's loopback never answers for a test's fakes.
    GatewayProbe::shared().clear();
    const TemporaryHome home;
    EXPECT_EQ(GatewayProbe::shared().read().state, State::NoAnswer);
}

} // namespace gateway_probe_test
