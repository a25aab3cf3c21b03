/*
 * Runs the engine's configuration writer and default agent step against a temporary home, then
 * compares the returned result and the bytes or JSON left on disk. The port test builds an
 * environment, a home and installed services anew for each table row, while the other tests share
 * one home within a test and rewrite the configuration file before each call. Services, variables
 * and files have to be in place before the engine is called, because the result is decided from
 * them. Refusals are checked twice: by their exact message or its prefix, and by the file staying
 * as it was.
 */
#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeTool.h"
#include "support/GatewayServiceFixture.h"
#include "support/JsonText.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <variant>

// Everything here is named apart, so that this file builds in one unit with its neighbours.
namespace gateway_config_writer_test {

const QString defaultLabel = QStringLiteral("ai.openclaw.gateway");
const QString workLabel = QStringLiteral("ai.openclaw.work");
// Rows of the port table hold only the text that follows this prefix. A refusal row with nullptr
// checks the prefix and leaves the rest of the message open.
const QString portPrefix = QStringLiteral("Could not select a collision-free Gateway port. No settings were changed. ");
const QString defaultConfig = QStringLiteral(".openclaw/openclaw.json");

// A file that cannot be opened reads as empty bytes, just like an empty file, so a test that cares
// about the difference has to ask QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A gateway service already installed on the Mac: the port its definition names (none: it names
// none), and what its configuration file holds (none: no file).
struct InstalledGateway
{
    // What follows the second dot selects the state folder in install(): "ai.openclaw.work" gives
    // "work" and so .openclaw-work, while "ai.openclaw.gateway" gives "gateway", which
    // stateFolder() maps to .openclaw.
    QString label;
    std::optional<QString> port;
    std::optional<QByteArray> configuration;
};

// The profile's state folder below the home: .openclaw, or .openclaw-<profile>.
QString stateFolder(const QString &profile)
{
    // "gateway" counts as the default profile because install() passes the tail of the service
    // label here, and the default service's label ends in that word.
    return profile.isEmpty() || profile == QLatin1String("default") || profile == QLatin1String("gateway")
        ? QStringLiteral(".openclaw")
        : QStringLiteral(".openclaw-") + profile;
}

// Runs once for each installed gateway of a row. The package and Node are written before the
// service definition, whose arguments come from the same fixture.
void install(const GatewayServiceFixture &fixture, const TemporaryHome &home, const InstalledGateway &gateway)
{
    fixture.writePackage();
    fixture.writeNode();
    // This relies on the layout of the fixture's arguments: the port has to be the last one, since
    // it is overwritten in place, and the node path, the entry and "gateway" have to be the first
    // three, since the cut for a definition without a port keeps exactly those.
    QStringList arguments = fixture.directArguments();
    if (gateway.port)
        arguments.last() = *gateway.port;
    else
        arguments = arguments.mid(0, 3); // node, entry, "gateway"
    fixture.writeService(gateway.label, arguments);
    if (gateway.configuration)
        home.write(stateFolder(gateway.label.section(QLatin1Char('.'), 2)) + QStringLiteral("/openclaw.json"),
                   *gateway.configuration);
}

// A gateway value that is not an object comes back as an empty object, so a comparison with the
// expected section fails instead of crashing.
QJsonObject gatewaySection(const QString &path)
{
    return json(readAll(path).constData()).value(QLatin1String("gateway")).toObject();
}

// Members are built in the order they are declared and destroyed in reverse. The fake tool takes
// its folder from the home's path, so the home has to stay above it.
class GatewayConfigWriter : public testing::Test
{
protected:
    CleanOpenClawEnvironment environment;
    // The space and the single quote in the name make a path that is put unquoted into a shell
    // command fall apart. The workspace test depends on this.
    TemporaryHome home{QStringLiteral("it's a home")};
    FakeTool openclaw{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
    InstallerEngine engine;
};


// Each row describes the environment, the installed gateways and the selected profile's file, and
// expects either the port that ends up in that file or a refusal. A refusal must leave an existing
// file byte for byte as it was, and must not create a missing one.
TEST(GatewayPortChoice, TakesAPortNoOtherGatewayUsesOrRefusesWithTheFileUnchanged)
{
    struct Case
    {
        const char *name;
        QString profile; // OPENCLAW_PROFILE; empty: unset
        QString environmentPort;
        QList<InstalledGateway> installed;
        std::optional<QByteArray> configuration; // the selected profile's file before
        // An int means success with that port and a string means refusal. A nullptr converts to
        // the string alternative, so it is a refusal too, with its wording left unchecked.
        std::variant<int, const char *> expected; // the port written, or the refusal after the prefix
    };
    // The uneven spacing is deliberate: parsing the file and writing it back would normalise it,
    // and the byte comparison after a refusal would notice. The port is the same 18789 that is
    // written when nothing names one.
    const QByteArray customPort = "{\n  \"gateway\":   {\"port\": 18789}\n}\n";
    const QByteArray port18800 = "{\"gateway\": {\"port\": 18800}, \"x\": 1}";
    // A gateway that names no port anywhere still holds 18789: the row with a default gateway
    // lacking both port and file refuses 18789 to "work". Once that gateway's file says 18790, the
    // same request succeeds. Where the file cannot be read as a JSON object, even a request for
    // 18800 is refused, because the port it holds is unknown.
    const Case cases[] = {
        {"nothing anywhere", {}, {}, {}, std::nullopt, 18789},
        {"configured port equal to the environment's", {}, QStringLiteral("18800"), {}, port18800, 18800},
        {"configured port against another environment port", {}, QStringLiteral("18801"), {}, port18800,
         "OPENCLAW_GATEWAY_PORT does not match gateway.port in the selected profile. No configuration was written."},
        {"an environment port out of range", {}, QStringLiteral("70000"), {}, customPort, nullptr},
        {"a managed gateway's own port", QStringLiteral("work"), QStringLiteral("18800"),
         {{workLabel, QStringLiteral("18800"), std::nullopt}, {defaultLabel, QStringLiteral("18789"), std::nullopt}},
         std::nullopt, 18800},
        {"a named profile whose configured port the default gateway holds", QStringLiteral("work"), {},
         {{defaultLabel, QStringLiteral("18789"), std::nullopt}}, customPort,
         "gateway.port 18789 in the selected profile is already used by another Gateway. No configuration was written."},
        {"a new named profile without a port beside another gateway", QStringLiteral("work"), {},
         {{defaultLabel, QStringLiteral("18789"), std::nullopt}}, std::nullopt,
         "OPENCLAW_GATEWAY_PORT is required when creating a named profile alongside another Gateway. Choose an unused "
         "port; no configuration was written."},
        {"a new named profile alone", QStringLiteral("work"), {}, {}, std::nullopt, 18789},
        {"a named profile asking for the port another gateway's configuration defaults to", QStringLiteral("work"),
         QStringLiteral("18789"), {{defaultLabel, std::nullopt, std::nullopt}}, std::nullopt,
         "OPENCLAW_GATEWAY_PORT 18789 is already used by another Gateway profile. Choose an unused port; no "
         "configuration was written."},
        {"a named profile asking for a free port", QStringLiteral("work"), QStringLiteral("18789"),
         {{defaultLabel, std::nullopt, QByteArray(R"({"gateway": {"port": 18790}})")}}, std::nullopt, 18789},
        {"the default profile beside another profile's gateway", QStringLiteral("default"), {},
         {{workLabel, QStringLiteral("18789"), std::nullopt}}, std::nullopt, 18789},
        {"another gateway whose port only its invalid configuration knows", QStringLiteral("work"),
         QStringLiteral("18800"), {{defaultLabel, std::nullopt, QByteArray("{\"gateway\": // hand-edited\n}")}},
         std::nullopt,
         "An installed Gateway has invalid JSON configuration, so Quillmere could not prove that its port is free. No "
         "configuration was written."},
        {"the same under another profile name", QStringLiteral("ops"), QStringLiteral("18800"),
         {{defaultLabel, std::nullopt, QByteArray("[1]")}}, customPort,
         "An installed Gateway has invalid JSON configuration, so Quillmere could not prove that its port is free. No "
         "configuration was written."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that variables and services set up for one row cannot decide
        // the outcome of the next.
        CleanOpenClawEnvironment environment;
        TemporaryHome home;
        GatewayServiceFixture fixture(home);
        if (!c.profile.isEmpty())
            environment.set(QStringLiteral("OPENCLAW_PROFILE"), c.profile);
        if (!c.environmentPort.isEmpty())
            environment.set(QStringLiteral("OPENCLAW_GATEWAY_PORT"), c.environmentPort);
        for (const InstalledGateway &gateway : c.installed)
            install(fixture, home, gateway);
        // The profile name goes through the same mapping as the installed labels, so the file
        // checked here and the one install() writes for that profile share a path.
        const QString selected = home.filePath(stateFolder(c.profile) + QStringLiteral("/openclaw.json"));
        // The fixture's write() takes a path below the home, so the home's path and the slash
        // after it are cut off: <home>/.openclaw/openclaw.json becomes .openclaw/openclaw.json.
        if (c.configuration)
            home.write(selected.mid(home.path().size() + 1), *c.configuration);

        const StepResult result = InstallerEngine().writeOpenClawConfig(QStringLiteral("tok"));

        // get_if gives a null pointer for a refusal row. Rows with a port end in the continue
        // below, which is why the std::get for the string further down cannot throw.
        if (const int *port = std::get_if<int>(&c.expected)) {
            EXPECT_EQ(result, StepResult::ok(QStringLiteral("Gateway configuration completed without replacing "
                                                            "existing mode, port, bind, or credentials")));
            EXPECT_EQ(gatewaySection(selected).value(QLatin1String("port")), *port);
            continue;
        }
        EXPECT_EQ(result.state, InstallState::Fail);
        EXPECT_TRUE(result.message.startsWith(portPrefix)) << result.message.toStdString();
        if (const char *message = std::get<const char *>(c.expected)) {
            EXPECT_EQ(result.message, portPrefix + QString::fromUtf8(message));
        }
        // The two halves of "no settings were changed": the old bytes are still there, or there is
        // still no file.
        if (c.configuration) {
            EXPECT_EQ(readAll(selected), *c.configuration);
        } else {
            EXPECT_FALSE(QFile::exists(selected));
        }
    }
}

// Each row gives a file, a token and the complete gateway section expected afterwards. Whole
// objects are compared, so a field too many fails just like a missing one, while the order of keys
// does not matter.
TEST_F(GatewayConfigWriter, AddsOnlyTheFieldsThatAreAbsent)
{
    struct Case
    {
        const char *before; // nullptr: no file
        // When empty, no auth object is added: the second row expects only mode, port and bind.
        QString token;
        const char *gateway;
    };
    const Case cases[] = {
        {nullptr, QStringLiteral("tok"),
         R"({"mode": "local", "port": 18789, "bind": "loopback", "auth": {"mode": "token", "token": "tok"}})"},
        {nullptr, QString(), R"({"mode": "local", "port": 18789, "bind": "loopback"})"},
        // What the user set stays, the token they have included.
        {R"({"gateway": {"mode": "remote", "port": 19001, "bind": "lan", "auth": {"token": "mine"}}})",
         QStringLiteral("tok"),
         R"({"mode": "remote", "port": 19001, "bind": "lan", "auth": {"mode": "token", "token": "mine"}})"},
        // A password stays the only credential; the mode is still added.
        {R"({"gateway": {"auth": {"password": "pw"}}})", QStringLiteral("tok"),
         R"({"mode": "local", "port": 18789, "bind": "loopback", "auth": {"mode": "token", "password": "pw"}})"},
        // A blank token is no credential and gets the new one; a token kept elsewhere stays.
        {R"({"gateway": {"auth": {"mode": "token", "token": "  "}}})", QStringLiteral("tok"),
         R"({"mode": "local", "port": 18789, "bind": "loopback", "auth": {"mode": "token", "token": "tok"}})"},
        {R"({"gateway": {"auth": {"token": {"source": "env", "id": "OPENCLAW_GATEWAY_TOKEN"}}}})", QStringLiteral("tok"),
         R"({"mode": "local", "port": 18789, "bind": "loopback", "auth": {"mode": "token", "token": {"source": "env", "id": "OPENCLAW_GATEWAY_TOKEN"}}})"},
        {R"({"gateway": {"auth": "odd"}})", QStringLiteral("tok"),
         R"({"mode": "local", "port": 18789, "bind": "loopback", "auth": {"mode": "token", "token": "tok"}})"},
        // A gateway of another type is replaced.
        {R"({"gateway": "localhost:18789"})", QString(), R"({"mode": "local", "port": 18789, "bind": "loopback"})"},
    };
    const QString path = home.filePath(defaultConfig);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before ? c.before : "no file");
        // Removed first so that a row without a file really starts without one, rather than with
        // the file the previous row left.
        QFile::remove(path);
        if (c.before)
            home.write(defaultConfig, c.before);
        EXPECT_EQ(engine.writeOpenClawConfig(c.token).state, InstallState::Ok);
        EXPECT_EQ(gatewaySection(path), json(c.gateway));
        // The file may hold a token, so its permissions must be exactly read and write for the
        // owner. This is checked for a file that existed before as well as for a new one.
        EXPECT_EQ(platform::FileSystem::linkStatus(path)->mode, mode_t(0600));
    }

    // Keys outside the gateway section, known to us or not, survive.
    home.write(defaultConfig, R"({"agents": {"list": [{"id": "ops"}]}, "custom": {"x": [1, 2]}})");
    ASSERT_EQ(engine.writeOpenClawConfig(QString()).state, InstallState::Ok);
    const QJsonObject after = json(readAll(path).constData());
    EXPECT_EQ(after.value(QLatin1String("custom")), json(R"({"x": [1, 2]})"));
    EXPECT_EQ(after.value(QLatin1String("agents")), json(R"({"list": [{"id": "ops"}]})"));
}

TEST_F(GatewayConfigWriter, RefusesAConfigurationThatIsNotAJSONObjectByteForByte)
{
    // Three ways to be unusable: a comment and a trailing comma, valid JSON that is an array, and
    // an empty file. The empty file matters because a missing one is accepted and filled with
    // defaults, so the two must not be treated alike.
    for (const QByteArray &before : {QByteArray("{\"gateway\": {}, // note\n}"), QByteArray("[]"), QByteArray("")}) {
        home.write(defaultConfig, before);
        EXPECT_EQ(engine.writeOpenClawConfig(QStringLiteral("tok")),
                  StepResult::fail(QStringLiteral("The existing OpenClaw configuration is invalid JSON. It was left "
                                                  "unchanged; use Repair Gateway to back it up and migrate it safely.")));
        EXPECT_EQ(readAll(home.filePath(defaultConfig)), before);
    }
}

TEST_F(GatewayConfigWriter, DefaultAgentKeepsTheAgentThatServesChat)
{
    // Makes any call to the tool fail visibly. The agent has to be found from the configuration
    // alone, and the check after the loop covers the calls of all rows together.
    openclaw.reply({.output = "should not run", .exitCode = 1});
    struct Case
    {
        const char *configuration;
        StepResult expected;
    };
    const StepResult multiple = StepResult::fail(
        QStringLiteral("Multiple OpenClaw agents need an explicit selection. Existing agents were left unchanged."));
    // Without an agents section "main" is taken to exist. With two listed agents the one marked
    // default wins. An empty list, and two entries without a default, both end in the refusal that
    // asks for a selection.
    const Case cases[] = {
        {R"({"gateway": {}})", StepResult::skip(QStringLiteral("Using existing agent 'main'"))},
        {R"({"agents": {"list": [{"id": "ops", "default": true}, {"id": "dev"}]}})",
         StepResult::skip(QStringLiteral("Using existing agent 'ops'"))},
        {R"({"agents": {"list": []}})", multiple},
        {R"({"agents": {"entries": {"ops": {}, "dev": {}}}})", multiple},
    };
    for (const Case &c : cases) {
        home.write(defaultConfig, c.configuration);
        EXPECT_EQ(engine.createDefaultAgent(), c.expected) << c.configuration;
    }
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(GatewayConfigWriter, DefaultAgentIsCreatedWithTheWorkspaceAsOneWord)
{
    // No configuration, and OpenClaw names no agent: "main" is created in the profile's workspace,
    // whose path holds a single quote.
    openclaw.reply(FakeWhen{.arguments = {QStringLiteral("agents"), QStringLiteral("list")}}, {.output = "[]"});
    openclaw.reply(FakeWhen{.arguments = {QStringLiteral("agents"), QStringLiteral("add")}}, {.output = "{\"id\": \"main\"}"});

    EXPECT_EQ(engine.createDefaultAgent(), StepResult::ok(QStringLiteral("Agent 'main' created")));
    const QList<FakeCall> calls = openclaw.calls();
    // An assertion that stops the test, since calls[1] is read next. The first call lists the
    // agents and the second adds one.
    ASSERT_EQ(calls.size(), 2);
    // Compares the arguments as the tool received them. The workspace has to arrive as a single
    // element although the home's path contains spaces and a quote.
    EXPECT_EQ(calls[1].arguments,
              (QStringList{QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("main"),
                           QStringLiteral("--workspace"), home.filePath(QStringLiteral(".openclaw/workspace")),
                           QStringLiteral("--non-interactive"), QStringLiteral("--json")}));
}

TEST_F(GatewayConfigWriter, DefaultAgentFailureCarriesTheToolsOutput)
{
    // The second attempt's `agents add` (the fourth call) is stopped by the time limit.
    openclaw.reply(FakeWhen{.call = 4}, {.exitCode = 142});
    // Each attempt makes two calls, list and then add, so the first attempt uses calls 1 and 2 and
    // the second calls 3 and 4. The rule for call 4 is registered first and has to win over the
    // one for `agents add`, which matches that call as well.
    openclaw.reply(FakeWhen{.arguments = {QStringLiteral("agents"), QStringLiteral("list")}}, {.output = "[]"});
    openclaw.reply(FakeWhen{.arguments = {QStringLiteral("agents"), QStringLiteral("add")}},
                   {.output = "Agent \"main\" already exists.\n", .exitCode = 1});
    // The tool's line ends in a newline and the message does not, so the output is trimmed before
    // it is reported.
    EXPECT_EQ(engine.createDefaultAgent(), StepResult::fail(QStringLiteral("Agent \"main\" already exists.")));

    // A run the time limit stopped says so and what was not created.
    const StepResult stopped = engine.createDefaultAgent();
    EXPECT_EQ(stopped, StepResult::fail(QStringLiteral("OpenClaw did not finish creating the agent within 90 seconds "
                                                       "and was stopped. Agent 'main' was not created.")));
}

} // namespace gateway_config_writer_test
