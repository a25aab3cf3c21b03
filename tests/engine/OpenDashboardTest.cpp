// Opening the gateway dashboard: the gateway is started through the runtime found on PATH (a fake
// node behind a real package layout), and the browser tool is a fake that records its address.
#include "engine/InstallerEngine.h"

#include "platform/ToolPaths.h"
#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/GatewayServiceFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServiceManager.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// "<state>: <message>", so that a failure shows the texts.
std::string described(const StepResult &result)
{
    return (rawValue(result.state) + QStringLiteral(": ") + result.message).toStdString();
}

class OpenDashboard : public ::testing::Test
{
protected:
    OpenDashboard()
        : node(npmBin, QStringLiteral("node"))
    {
        // npm's global layout below the home folder, whose bin folder the shell prefix puts on PATH.
        const QString package = QStringLiteral(".npm-global/lib/node_modules/openclaw");
        home.write(package + QStringLiteral("/openclaw.mjs"), "// entry\n");
        home.write(package + QStringLiteral("/package.json"), R"({"name": "openclaw", "version": "2026.9.6"})");
        QFile::setPermissions(home.filePath(package + QStringLiteral("/openclaw.mjs")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"), npmBin + QStringLiteral("/openclaw"));
        node.reply({.output = R"({"ok":true})"});
        open = &browser.standIn(platform::Tool::Open, QStringLiteral("open"));
        open->reply({});
    }

    void writeConfig(const QByteArray &json) { home.write(QStringLiteral(".openclaw/openclaw.json"), json); }

    // The arguments of every browser call, one text per call.
    std::vector<std::string> openedAddresses() const
    {
        std::vector<std::string> addresses;
        for (const FakeCall &call : open->calls())
            addresses.push_back(call.arguments.join(QLatin1Char(' ')).toStdString());
        return addresses;
    }

    TemporaryHome home;
    // The tool's own service manager answers "gateway start" (the fake node stands in for it).
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
    QString npmBin = home.filePath(QStringLiteral(".npm-global/bin"));
    FakeTool node;
    FakeToolFolder browser;
    FakeTool *open = nullptr;
    InstallerEngine engine;
};

TEST_F(OpenDashboard, StartsTheGatewayAndOpensTheDefaultPortWithoutToken)
{
    EXPECT_EQ(described(engine.openDashboard()), "OK: Dashboard opened");
    EXPECT_EQ(openedAddresses(), std::vector<std::string>{"http://localhost:18789"});
    ASSERT_EQ(node.calls().size(), 1);
    EXPECT_EQ(node.calls()[0].arguments.mid(1),
              (QStringList{QStringLiteral("gateway"), QStringLiteral("start"), QStringLiteral("--json")}));
}

TEST_F(OpenDashboard, TokenTravelsPercentEncodedInTheFragmentAndTheConfiguredPortIsUsed)
{
    // The fragment never reaches a server, a log or a Referer header; the dashboard reads it there.
    // A quote, a dollar sign and a semicolon reach the browser as one argument: no shell reads them.
    writeConfig(R"({"gateway": {"port": 28800, "auth": {"mode": "token", "token": "a b&c=d/#é+'x$(id);"}}})");
    EXPECT_EQ(described(engine.openDashboard()), "OK: Dashboard opened with token");
    EXPECT_EQ(openedAddresses(),
              std::vector<std::string>{"http://localhost:28800#token=a%20b%26c%3Dd%2F%23%C3%A9%2B%27x%24%28id%29%3B"});
    ASSERT_EQ(open->calls().size(), 1);
    EXPECT_EQ(open->calls()[0].arguments.size(), 1);
}

TEST_F(OpenDashboard, EmptyOrMisplacedTokenCountsAsNone)
{
    writeConfig(R"({"gateway": {"auth": {"token": ""}, "port": "28800"}})");
    EXPECT_EQ(described(engine.openDashboard()), "OK: Dashboard opened");
    EXPECT_EQ(openedAddresses(), std::vector<std::string>{"http://localhost:18789"});
}

TEST_F(OpenDashboard, BrowserThatFailsIsReported)
{
    open->reply({.errors = "xdg-open: no method available for opening\n", .exitCode = 3});
    EXPECT_EQ(described(engine.openDashboard()), "FAIL: Could not open dashboard");
}

TEST_F(OpenDashboard, GatewayThatDoesNotStartIsReportedRedactedAndNothingIsOpened)
{
    node.reply({.output = R"({"error":"start failed","token":"sk-live-secret-value-123456"})", .exitCode = 1});
    const StepResult result = engine.openDashboard();
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Gateway start failed: "))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QStringLiteral("sk-live-secret"))) << result.message.toStdString();
    EXPECT_TRUE(open->calls().isEmpty());
}

TEST_F(OpenDashboard, ProfileThatCannotBeSelectedStartsNothing)
{
    ScopedEnvironment environment;
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("../elsewhere"));
    const StepResult result = engine.openDashboard();
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Could not select an OpenClaw profile safely. No dashboard was opened. OPENCLAW_PROFILE")))
        << result.message.toStdString();
    EXPECT_TRUE(node.calls().isEmpty());
    EXPECT_TRUE(open->calls().isEmpty());
}

TEST_F(OpenDashboard, AnInstalledServiceNamesThePort)
{
    GatewayServiceFixture services(home);
    services.writePackage();
    services.writeNode();
    services.writeService(QStringLiteral("ai.openclaw.gateway"),
                          services.directArguments(QStringLiteral(".npm-global"), QStringLiteral("18790")));
    writeConfig(R"({"gateway": {"port": 28800, "auth": {"token": "t0k"}}})");
    EXPECT_EQ(described(engine.openDashboard()), "OK: Dashboard opened with token");
    EXPECT_EQ(openedAddresses(), std::vector<std::string>{"http://localhost:18790#token=t0k"});
}

TEST_F(OpenDashboard, TwoServicesWithoutAProfileStartNothing)
{
    GatewayServiceFixture services(home);
    services.installService(QStringLiteral("ai.openclaw.gateway"));
    services.installService(QStringLiteral("ai.openclaw.work"));
    EXPECT_EQ(described(engine.openDashboard()),
              "FAIL: Could not select an OpenClaw profile safely. No dashboard was opened. Multiple OpenClaw Gateway "
              "profiles are installed. Set OPENCLAW_PROFILE before using Quillmere repair so it cannot target the "
              "wrong service.");
    EXPECT_TRUE(node.calls().isEmpty());
    EXPECT_TRUE(open->calls().isEmpty());
}

} // namespace
