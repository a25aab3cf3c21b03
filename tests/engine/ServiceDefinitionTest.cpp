/*
 * Checks how a launchd service definition is turned into the paths, profile and port of a Gateway
 * installation, or refused with an exact message. Each test starts with a good package and Node
 * program in a temporary home, writes a definition (and, for wrapped launches, an environment
 * file), and hands its path to parse. The files are read during that call, so anything a test
 * links, damages or removes must be in place before it. parse turns a refusal into text, which
 * lets accepted and refused cases run through the same tables.
 */
#include "engine/OpenClawRuntimeInstallation.h"

#include "support/GatewayServiceFixture.h"
#include "maintenance/MaintenanceError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The expected refusals are spelled out in full here, so a change of wording in the parser fails
// these tests. They are plain UTF-8 text and are converted to QString where they are compared.
const char *unsupportedLaunch = "The Gateway service has an unsupported launch command. Its files were left unchanged.";
const char *unexpectedWrapper = "The Gateway environment wrapper has an unexpected location.";
const char *notALiteral = "The Gateway state path must be a literal in its generated environment file.";
const char *notSafe = "The Gateway state path could not be read safely.";
const char *npmInstallation = "Cannot identify the Gateway's npm installation safely. No package was replaced.";
const char *entryMissing =
    "The Gateway's Node or OpenClaw entry point is missing. Its launch configuration was left unchanged.";
const char *invalidPort = "The Gateway service port is invalid. Its launch configuration was left unchanged.";

// The parse result, or the message it was refused with.
struct Parsed
{
    // Exactly one side is filled: an accepted definition leaves error empty, and a refusal leaves
    // installation empty.
    std::optional<OpenClawRuntimeInstallation> installation;
    QString error;
};

// Takes the path of the definition, not its content. Only MaintenanceError becomes a result;
// another kind of exception passes through and fails the running test.
Parsed parse(const QString &plist)
{
    try {
        return {OpenClawRuntimeInstallation::parseManagedService(plist), {}};
    } catch (const MaintenanceError &error) {
        return {std::nullopt, error.message()};
    }
}

// GoogleTest builds a new object of this class for each test, so a package damaged or a file
// removed in one test is not seen by the next.
class ServiceDefinition : public testing::Test
{
protected:
    // Blanks and a quote in the home folder: every path below it must survive quoting.
    TemporaryHome home{QStringLiteral("it's a home")};
    // Must stay below home: members are built in the order they are declared, and the fixture is
    // given home when it is constructed.
    GatewayServiceFixture fixture{home};

    void SetUp() override
    {
        // Package and Node come first because a definition that is otherwise fine is refused with
        // entryMissing when either is incomplete.
        fixture.writePackage();
        fixture.writeNode();
    }

    // Builds a path in the only folder from which the tests expect a wrapper and its environment
    // file to be accepted.
    QString serviceEnv(const QString &name) const
    {
        return fixture.path(QStringLiteral(".openclaw/service-env/") + name);
    }

    // A wrapped definition for the default label: [/bin/sh] wrapper env-file launch-arguments.
    QString writeWrapped(const QByteArray &environmentFile, bool throughShell = true,
                         const QStringList &launch = {}) const
    {
        // Only the environment file is written here; the wrapper script is just named in the
        // arguments. Calling this again replaces the file, which is how the value table below
        // tries one line after another.
        home.write(QStringLiteral(".openclaw/service-env/ai.openclaw.gateway.env"), environmentFile);
        QStringList arguments;
        if (throughShell)
            arguments << QStringLiteral("/bin/sh");
        // The order matters, since the parser knows a wrapped launch by its positions. With the
        // shell the list reads /bin/sh, wrapper, environment file, node, entry script, gateway,
        // --port, 18789; without it the wrapper comes first.
        arguments << serviceEnv(QStringLiteral("ai.openclaw.gateway-env-wrapper.sh"))
                  << serviceEnv(QStringLiteral("ai.openclaw.gateway.env"))
                  << (launch.isEmpty() ? fixture.directArguments() : launch);
        return fixture.writeService(GatewayServiceFixture::defaultLabel, arguments);
    }
};

} // namespace

TEST_F(ServiceDefinition, ReadsADirectLaunchOfTheDefaultService)
{
    const auto parsed = parse(fixture.writeService(GatewayServiceFixture::defaultLabel, fixture.directArguments()));
    ASSERT_TRUE(parsed.installation) << parsed.error.toStdString();
    const OpenClawRuntimeInstallation &installation = *parsed.installation;
    // Node, state and config are expected as written, but package and prefix under realHome,
    // because the parser follows links to find the package. The two forms of the home differ where
    // the temporary folder is itself reached through a link.
    EXPECT_EQ(installation.node, fixture.path(QStringLiteral("node/bin/node")));
    EXPECT_EQ(installation.package, fixture.realHome() + QStringLiteral("/.npm-global/lib/node_modules/openclaw"));
    // The prefix is what remains of the package path once /lib/node_modules/openclaw is taken off
    // its end.
    EXPECT_EQ(installation.prefix, fixture.realHome() + QStringLiteral("/.npm-global"));
    EXPECT_EQ(installation.state, home.filePath(QStringLiteral(".openclaw")));
    EXPECT_EQ(installation.config, home.filePath(QStringLiteral(".openclaw/openclaw.json")));
    EXPECT_EQ(installation.serviceLabel, GatewayServiceFixture::defaultLabel);
    EXPECT_EQ(installation.selectedProfile, QStringLiteral("default"));
    EXPECT_EQ(installation.profile(), QStringLiteral("default"));
    EXPECT_EQ(installation.port, 18789);
    EXPECT_EQ(installation.version(), QStringLiteral("2026.9.6"));
}

TEST_F(ServiceDefinition, AProfileServiceHasItsOwnStateUnlessItsEnvironmentNamesOne)
{
    // Without an environment the label alone decides: the part after "ai.openclaw." becomes the
    // profile, and "work" gives the state folder .openclaw-work.
    auto parsed = parse(fixture.writeService(QStringLiteral("ai.openclaw.work"), fixture.directArguments()));
    ASSERT_TRUE(parsed.installation) << parsed.error.toStdString();
    EXPECT_EQ(parsed.installation->state, home.filePath(QStringLiteral(".openclaw-work")));
    EXPECT_EQ(parsed.installation->selectedProfile, QStringLiteral("work"));

    // Now the environment names both paths, and they win over those derived from the label.
    // Profile and label are given too and agree with the definition; the blank and the line break
    // around "work" show that the profile is trimmed before it is compared.
    parsed =
        parse(fixture.writeService(QStringLiteral("ai.openclaw.work"), fixture.directArguments(),
                                   {{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("/srv/work state")},
                                    {QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("/etc/work.json")},
                                    {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" work\n")},
                                    {QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.work")}}));
    ASSERT_TRUE(parsed.installation) << parsed.error.toStdString();
    EXPECT_EQ(parsed.installation->state, QStringLiteral("/srv/work state"));
    EXPECT_EQ(parsed.installation->config, QStringLiteral("/etc/work.json"));
}

TEST_F(ServiceDefinition, ReadsBothWrapperShapesAndTheirEnvironmentFile)
{
    // Each line tries one rule of the reader. The state value holds an escaped quote, the config
    // line starts with a blank and so is not read, the port has blanks and tabs around its quotes,
    // and a key the parser does not use may be double-quoted. The state line comes twice with the
    // same value, the second time without a line break at the end, and neither is an error.
    const QByteArray environmentFile = "#!/bin/sh\n"
                                       "# generated by openclaw\n"
                                       "export OPENCLAW_STATE_DIR='/srv/it'\\''s state'\n"
                                       " export OPENCLAW_CONFIG_PATH='/ignored/leading/space.json'\r\n"
                                       "export OPENCLAW_GATEWAY_PORT= \t'19001'\t \n"
                                       "export OPENCLAW_PROFILE='default'\n"
                                       "export OTHER_KEY=\"whatever\"\n"
                                       "export OPENCLAW_STATE_DIR='/srv/it'\\''s state'";
    QStringList launchWithoutPort = fixture.directArguments();
    // Takes off the number but leaves "--port" itself as the last word.
    launchWithoutPort.removeLast();
    for (const bool throughShell : {true, false}) {
        const auto parsed = parse(writeWrapped(environmentFile, throughShell, launchWithoutPort));
        ASSERT_TRUE(parsed.installation) << parsed.error.toStdString();
        EXPECT_EQ(parsed.installation->state, QStringLiteral("/srv/it's state")) << throughShell;
        // The config path follows the state folder because the only line naming a config was
        // skipped for its leading blank. Had it been read, /ignored/leading/space.json would
        // appear here.
        EXPECT_EQ(parsed.installation->config, QStringLiteral("/srv/it's state/openclaw.json")) << throughShell;
        // "--port" is the last launch argument, so the environment's port applies.
        EXPECT_EQ(parsed.installation->port, 19001) << throughShell;
        EXPECT_EQ(parsed.installation->node, fixture.path(QStringLiteral("node/bin/node")));
    }
}

TEST_F(ServiceDefinition, EnvironmentFileValuesMustBeSingleQuotedLiterals)
{
    struct Case
    {
        QByteArray value;
        QString state; // empty: refused with `error`
        const char *error;
    };
    const QString defaultState = home.filePath(QStringLiteral(".openclaw"));
    // After trimming, a value must start and end with a single quote, or it is not a literal: the
    // trailing comment fails this way. Between the outer quotes only the sequence '\'' may hold a
    // quote; another one left over is not safe, as in '/srv/x'; rm -rf '/', which does start and
    // end with a quote. Traced for '/a'\''b'\''': the outer quotes go, both sequences become a
    // quote, and /a'b' remains. Dollar signs, backquotes and backslashes stay as they are, as in a
    // shell's single quotes.
    const QList<Case> cases = {
        {"'/srv/plain'", QStringLiteral("/srv/plain"), nullptr},
        {"   '/srv/padded'  ", QStringLiteral("/srv/padded"), nullptr},
        {"'/srv/$HOME `id` \\n'", QStringLiteral("/srv/$HOME `id` \\n"), nullptr},
        {"'/a'\\''b'\\'''", QStringLiteral("/a'b'"), nullptr},
        // A lone quote is an empty value; an empty state path names no folder, so the default holds.
        {"'", defaultState, nullptr},
        {"\"/srv/double\"", {}, notALiteral},
        {"/srv/bare", {}, notALiteral},
        {"", {}, notALiteral},
        {"'/srv/x' # comment", {}, notALiteral},
        {"'/srv/x'; rm -rf '/'", {}, notSafe},
        {"'/srv/it's'", {}, notSafe},
        {"'/srv/a'\\'", {}, notSafe},
    };
    for (const Case &c : cases) {
        // The line break is added here, so a value ends where its line does, and the empty case is
        // a line with nothing after the equals sign.
        const auto parsed = parse(writeWrapped("export OPENCLAW_STATE_DIR=" + c.value + "\n"));
        if (c.error) {
            EXPECT_EQ(parsed.error, QString::fromUtf8(c.error)) << c.value.toStdString();
        } else {
            // An assertion, not an expectation, because the next line reads the optional and must
            // not run when it is empty.
            ASSERT_TRUE(parsed.installation) << c.value.toStdString() << ": " << parsed.error.toStdString();
            EXPECT_EQ(parsed.installation->state, c.state) << c.value.toStdString();
        }
    }
    // The messages name the state path whatever key the bad line carries.
    EXPECT_EQ(parse(writeWrapped("export OPENCLAW_GATEWAY_PORT=19001\n")).error, QString::fromUtf8(notALiteral));
}

TEST_F(ServiceDefinition, TheWrapperMustSitBesideItsEnvironmentFileInServiceEnv)
{
    const QStringList launch = fixture.directArguments();
    const QString wrapper = serviceEnv(QStringLiteral("ai.openclaw.gateway-env-wrapper.sh"));
    const QString environmentFile = serviceEnv(QStringLiteral("ai.openclaw.gateway.env"));
    // In turn: both files outside service-env, an environment file in another folder than its
    // wrapper, and the environment file of another label in the right folder. None of these
    // environment files is written in this test, yet the answer is about the location and not a
    // missing file, so the paths are checked before anything is read from them.
    const QList<QStringList> shapes = {
        QStringList{fixture.path(QStringLiteral("other/ai.openclaw.gateway-env-wrapper.sh")),
                    fixture.path(QStringLiteral("other/ai.openclaw.gateway.env"))}
            + launch,
        QStringList{wrapper, fixture.path(QStringLiteral("elsewhere/ai.openclaw.gateway.env"))} + launch,
        QStringList{QStringLiteral("/bin/sh"), wrapper, serviceEnv(QStringLiteral("ai.openclaw.work.env"))} + launch,
    };
    for (const QStringList &arguments : shapes)
        EXPECT_EQ(parse(fixture.writeService(GatewayServiceFixture::defaultLabel, arguments)).error, QString::fromUtf8(unexpectedWrapper))
            << arguments.join(QLatin1Char(' ')).toStdString();

    // With only two elements after it, the wrapper is no wrapper: the arguments are read
    // as a direct launch, and "/bin/sh" is no node.
    const QStringList shortShape = {QStringLiteral("/bin/sh"), wrapper, environmentFile, launch.at(0)};
    EXPECT_EQ(parse(fixture.writeService(GatewayServiceFixture::defaultLabel, shortShape)).error, QString::fromUtf8(unsupportedLaunch));
}

TEST_F(ServiceDefinition, UnreadableFilesReportTheSystemsDescription)
{
    const auto missingDefinition =
        parse(fixture.path(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist")));
    EXPECT_TRUE(missingDefinition.error.contains(QStringLiteral("No such file or directory")))
        << missingDefinition.error.toStdString();

    // The text stops after the first key, so it cannot be decoded as a property list. Only the
    // start of the message is compared, because the rest is the decoder's own description.
    home.write(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist"), "<plist><dict><key>Label</key>");
    const auto undecodable = parse(fixture.path(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist")));
    EXPECT_TRUE(
        undecodable.error.startsWith(fixture.path(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist"))))
        << undecodable.error.toStdString();

    const QString plist = writeWrapped("export OPENCLAW_STATE_DIR='/srv/x'\n");
    // The definition was written together with its environment file, so removing the file
    // afterwards leaves a valid wrapper launch that points to nothing.
    QFile::remove(serviceEnv(QStringLiteral("ai.openclaw.gateway.env")));
    const auto missingEnvironment = parse(plist);
    EXPECT_EQ(missingEnvironment.error,
              serviceEnv(QStringLiteral("ai.openclaw.gateway.env")) + QStringLiteral(": No such file or directory"));

    // The byte 0xFF does not occur in UTF-8. The file is refused as a whole, with its path in
    // front, and no replacement character ends up in the state path.
    const auto notUtf8 = parse(writeWrapped("export OPENCLAW_STATE_DIR='/srv/\xff'\n"));
    EXPECT_TRUE(notUtf8.error.startsWith(serviceEnv(QStringLiteral("ai.openclaw.gateway.env"))))
        << notUtf8.error.toStdString();
}

TEST_F(ServiceDefinition, RefusesEveryLaunchShapeOpenClawDoesNotWrite)
{
    const QString node = fixture.path(QStringLiteral("node/bin/node"));
    const QString entry = fixture.path(QStringLiteral(".npm-global/lib/node_modules/openclaw/dist/index.js"));
    const QString mjs = fixture.path(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"));
    // The bodies are written as raw XML because several of them have shapes a list of text
    // arguments cannot express. Escaping keeps each argument a single text element; the apostrophe
    // in the home folder needs none there.
    auto arguments = [](const QStringList &list) {
        QByteArray xml = "<key>ProgramArguments</key><array>";
        for (const QString &argument : list)
            xml += "<string>" + argument.toHtmlEscaped().toUtf8() + "</string>";
        return xml + "</array>";
    };
    // Matches the name of the file that the cases are written to, so a body that uses it can only
    // be refused for its arguments.
    const QByteArray label = "<key>Label</key><string>ai.openclaw.gateway</string>";
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    // The rows go from the outside in: the top-level type, the label, the type and number of the
    // arguments, then their positions. The script must stand between node and the first "gateway",
    // so a script after the command does not count, and neither does a second "gateway" after it.
    // Node must be an absolute path whose last part is exactly "node", and the script's path must
    // be absolute as well.
    const QList<Case> cases = {
        {"top level is an array", "<array><string>ai.openclaw.gateway</string></array>"},
        {"empty dictionary", "<dict/>"},
        {"no label", "<dict>" + arguments({node, entry, QStringLiteral("gateway")}) + "</dict>"},
        {"label differs from the file name",
         "<dict><key>Label</key><string>ai.openclaw.work</string>" + arguments({node, entry, QStringLiteral("gateway")})
             + "</dict>"},
        {"label in another letter case",
         "<dict><key>Label</key><string>ai.openclaw.Gateway</string>"
             + arguments({node, entry, QStringLiteral("gateway")}) + "</dict>"},
        {"no program arguments", "<dict>" + label + "</dict>"},
        {"a program argument that is not text",
         "<dict>" + label + "<key>ProgramArguments</key><array><string>" + node.toUtf8()
             + "</string><integer>1</integer><string>gateway</string></array></dict>"},
        {"two program arguments", "<dict>" + label + arguments({node, QStringLiteral("gateway")}) + "</dict>"},
        {"relative node",
         "<dict>" + label + arguments({QStringLiteral("node"), entry, QStringLiteral("gateway")}) + "</dict>"},
        {"node named otherwise",
         "<dict>" + label + arguments({QStringLiteral("/usr/bin/nodejs"), entry, QStringLiteral("gateway")})
             + "</dict>"},
        {"gateway right after node",
         "<dict>" + label + arguments({node, QStringLiteral("gateway"), entry, QStringLiteral("gateway")}) + "</dict>"},
        {"no gateway command", "<dict>" + label + arguments({node, entry, QStringLiteral("run")}) + "</dict>"},
        {"no entry script before gateway",
         "<dict>" + label + arguments({node, QStringLiteral("--inspect"), QStringLiteral("gateway"), mjs}) + "</dict>"},
        {"relative entry script",
         "<dict>" + label
             + arguments({node, QStringLiteral("lib/node_modules/openclaw/openclaw.mjs"), QStringLiteral("gateway")})
             + "</dict>"},
    };
    // Each case replaces the same file, named after the default label. That is what the two rows
    // with a different label are compared with, and letter case counts.
    for (const Case &c : cases)
        EXPECT_EQ(parse(fixture.writeRawService(GatewayServiceFixture::defaultLabel, c.body)).error, QString::fromUtf8(unsupportedLaunch))
            << c.name;

    // The accepted minimum: node, the package's openclaw.mjs, gateway; other keys are ignored.
    const auto minimal = parse(fixture.writeRawService(
        GatewayServiceFixture::defaultLabel,
        "<dict>" + label + "<key>KeepAlive</key><true/><key>EnvironmentVariables</key><string>x</string>"
            + arguments({node, mjs, QStringLiteral("gateway")}) + "</dict>"));
    // An EnvironmentVariables entry that is text instead of a dictionary is passed over like an
    // unknown key; it does not refuse the definition.
    ASSERT_TRUE(minimal.installation) << minimal.error.toStdString();
    // With no port in the arguments or the environment the result stays empty. The parser does not
    // fill in 18789 by itself.
    EXPECT_EQ(minimal.installation->port, std::nullopt);
}

TEST_F(ServiceDefinition, LabelAndProfileOfTheServiceEnvironmentMustAgree)
{
    struct Case
    {
        QString label;
        QString key;
        QString value;
        const char *error; // nullptr: accepted
    };
    // The default label goes with the profile "default", and ai.openclaw.work with "work"; a
    // mismatch is refused in both directions. Values are trimmed first, so " default " agrees, and
    // a label of blanks counts as not given.
    const QList<Case> cases = {
        {GatewayServiceFixture::defaultLabel, QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.work"),
         "The Gateway service label conflicts with its environment. No service was changed."},
        {GatewayServiceFixture::defaultLabel, QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work"),
         "The Gateway service profile conflicts with its LaunchAgent label. No service was changed."},
        {QStringLiteral("ai.openclaw.work"), QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default"),
         "The Gateway service profile conflicts with its LaunchAgent label. No service was changed."},
        {GatewayServiceFixture::defaultLabel, QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" default "), nullptr},
        {GatewayServiceFixture::defaultLabel, QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("  "), nullptr},
        {QStringLiteral("ai.openclaw.work"), QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work"), nullptr},
    };
    for (const Case &c : cases) {
        // One key is set at a time, so a refusal can only come from the pair under test.
        const auto parsed = parse(fixture.writeService(c.label, fixture.directArguments(), {{c.key, c.value}}));
        // For an accepted case the error must be empty, which is how Parsed reports success.
        EXPECT_EQ(parsed.error, c.error ? QString::fromUtf8(c.error) : QString())
            << c.label.toStdString() << " " << c.key.toStdString() << "=" << c.value.toStdString();
    }
}

TEST_F(ServiceDefinition, FollowsALinkedPrefixToThePackageButKeepsNodeAsWritten)
{
    // A second package beside the one from SetUp. If the parser fell back to .npm-global, the
    // package and prefix below would not match.
    fixture.writePackage(QStringLiteral("real-prefix"));
    ASSERT_TRUE(
        QFile::link(fixture.path(QStringLiteral("real-prefix")), fixture.path(QStringLiteral("linked-prefix"))));
    // QFile::link does not create folders, so the one holding the link must exist first.
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("node/bin/linked"))));
    ASSERT_TRUE(QFile::link(fixture.path(QStringLiteral("node/bin/node")),
                            fixture.path(QStringLiteral("node/bin/linked/node"))));
    QStringList arguments = fixture.directArguments(QStringLiteral("linked-prefix"));
    // The first argument is node. Resolving this link would give node/bin/node, which the last
    // expectation would reject.
    arguments[0] = fixture.path(QStringLiteral("node/bin/linked/node"));
    const auto parsed = parse(fixture.writeService(GatewayServiceFixture::defaultLabel, arguments));
    ASSERT_TRUE(parsed.installation) << parsed.error.toStdString();
    // The arguments name linked-prefix, but the result names real-prefix: the link is resolved
    // first, and the prefix is then taken from the resolved package path.
    EXPECT_EQ(parsed.installation->package,
              fixture.realHome() + QStringLiteral("/real-prefix/lib/node_modules/openclaw"));
    EXPECT_EQ(parsed.installation->prefix, fixture.realHome() + QStringLiteral("/real-prefix"));
    EXPECT_EQ(parsed.installation->node, fixture.path(QStringLiteral("node/bin/linked/node")));
}

TEST_F(ServiceDefinition, ThePackageMustBeAnNpmInstallationWithNodeAndEntryPoint)
{
    // An entry script outside lib/node_modules/openclaw, even through a link that looks right.
    home.write(QStringLiteral("checkout/openclaw/dist/index.js"), "");
    QDir().mkpath(fixture.path(QStringLiteral("fake-prefix/lib/node_modules/openclaw/dist")));
    // The link's own path has the right shape, but the file it leads to lies in checkout/openclaw.
    // Looking at the written path alone would accept it.
    ASSERT_TRUE(QFile::link(fixture.path(QStringLiteral("checkout/openclaw/dist/index.js")),
                            fixture.path(QStringLiteral("fake-prefix/lib/node_modules/openclaw/dist/index.js"))));
    QStringList throughLink = fixture.directArguments(QStringLiteral("fake-prefix"));
    QStringList outside = throughLink;
    // The second argument is the entry script, here given by its real path without a link.
    outside[1] = fixture.path(QStringLiteral("checkout/openclaw/dist/index.js"));
    for (const QStringList &arguments : {outside, throughLink})
        EXPECT_EQ(parse(fixture.writeService(GatewayServiceFixture::defaultLabel, arguments)).error, QString::fromUtf8(npmInstallation))
            << arguments.at(1).toStdString();

    const QString package = fixture.path(QStringLiteral(".npm-global/lib/node_modules/openclaw"));
    struct Case
    {
        const char *name;
        // Runs inside the loop below, while the local package path it captures by reference still
        // exists.
        std::function<void()> damage;
    };
    // A wrong manifest gets the same message as a missing file: the name must be exactly
    // "openclaw" and the version must be text, so the number 2026 is refused. openclaw.mjs is
    // required even though the launch arguments start dist/index.js.
    const QList<Case> cases = {
        {"manifest missing", [&] { QFile::remove(package + QStringLiteral("/package.json")); }},
        {"manifest of another package",
         [&] {
             home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
                        R"({"name":"openclaw-fork","version":"1"})");
         }},
        {"version not text",
         [&] {
             home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
                        R"({"name":"openclaw","version":2026})");
         }},
        {"manifest not JSON",
         [&] { home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"), "{name: openclaw"); }},
        {"openclaw.mjs missing", [&] { QFile::remove(package + QStringLiteral("/openclaw.mjs")); }},
        {"node not executable",
         [&] {
             QFile::setPermissions(fixture.path(QStringLiteral("node/bin/node")), QFile::ReadOwner | QFile::WriteOwner);
         }},
    };
    for (const Case &c : cases) {
        // Puts back what the case before removed or overwrote, so each refusal comes from this
        // case's damage alone. The damage must follow both writes, or they would undo it.
        fixture.writePackage();
        fixture.writeNode();
        c.damage();
        EXPECT_EQ(parse(fixture.writeService(GatewayServiceFixture::defaultLabel, fixture.directArguments())).error,
                  QString::fromUtf8(entryMissing))
            << c.name;
    }
}

TEST_F(ServiceDefinition, ThePortMustBeAWholeNumberInRange)
{
    struct Case
    {
        QStringList tail; // after "gateway"
        QString environmentPort; // empty: not set
        std::optional<int> port; // none with `refused`: invalid
        bool refused;
    };
    // The argument wins over the environment, and the first "--port" wins over a later one, so the
    // "x" after +00080 does no harm. A sign and leading zeros are accepted, giving 80. The range
    // is 1 to 65535, and a number too long for an integer is refused, not wrapped round. Unlike
    // the profile, a port is not trimmed: a blank before or after it makes it invalid, in the
    // arguments as in the environment.
    const QList<Case> cases = {
        {{QStringLiteral("--port"), QStringLiteral("18789")}, QStringLiteral("19001"), 18789, false},
        {{QStringLiteral("--port")}, QStringLiteral("19001"), 19001, false},
        {{QStringLiteral("--port"), QStringLiteral("+00080"), QStringLiteral("--port"), QStringLiteral("x")},
         {},
         80,
         false},
        {{QStringLiteral("--verbose")}, {}, std::nullopt, false},
        {{QStringLiteral("--port"), QStringLiteral("65535")}, {}, 65535, false},
        {{QStringLiteral("--port"), QStringLiteral("0")}, {}, std::nullopt, true},
        {{QStringLiteral("--port"), QStringLiteral("65536")}, {}, std::nullopt, true},
        {{QStringLiteral("--port"), QStringLiteral("-80")}, {}, std::nullopt, true},
        {{QStringLiteral("--port"), QStringLiteral("http")}, {}, std::nullopt, true},
        {{QStringLiteral("--port"), QStringLiteral(" 18789")}, {}, std::nullopt, true},
        {{QStringLiteral("--port"), QStringLiteral("99999999999999999999")}, {}, std::nullopt, true},
        {{}, QStringLiteral("18789 "), std::nullopt, true},
    };
    // Keeps node, entry script and "gateway", so each case supplies everything that follows the
    // command.
    QStringList head = fixture.directArguments().mid(0, 3);
    for (const Case &c : cases) {
        QMap<QString, QString> environment;
        // An empty text means the key is left out of the definition altogether, not written with
        // an empty value.
        if (!c.environmentPort.isEmpty())
            environment.insert(QStringLiteral("OPENCLAW_GATEWAY_PORT"), c.environmentPort);
        const auto parsed = parse(fixture.writeService(GatewayServiceFixture::defaultLabel, head + c.tail, environment));
        const std::string name = c.tail.join(QLatin1Char(' ')).toStdString() + " / " + c.environmentPort.toStdString();
        if (c.refused) {
            // An invalid port refuses the whole definition; it is not treated like a port that was
            // never given.
            EXPECT_EQ(parsed.error, QString::fromUtf8(invalidPort)) << name;
        } else {
            ASSERT_TRUE(parsed.installation) << name << ": " << parsed.error.toStdString();
            // Compares optionals, so the "--verbose" case also proves that no port was made up.
            EXPECT_EQ(parsed.installation->port, c.port) << name;
        }
    }
}
