/*
 * Checks how an installation record turns into something that can be run: an environment map, a
 * shell prefix, a whole command line, or filled-in ChildProcess options. Some tests compare exact
 * text, while others run the result through a real shell or child process and read back what it
 * printed, which proves the quoting as no string comparison could. Two hand-built records stand
 * for a runtime with a service and one without. Refusals arrive as thrown MaintenanceErrors and
 * are turned into their messages, so they can be compared like ordinary values. The last tests
 * cover reading the Gateway port and merging NODE_OPTIONS.
 */
#include "engine/OpenClawRuntimeInstallation.h"

#include "support/GatewayServiceFixture.h"
#include "maintenance/MaintenanceError.h"
#include "platform/ChildProcess.h"
#include "platform/SearchPath.h"
#include "platform/ToolPaths.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using platform::ChildProcess;
using platform::Environment;

namespace {

// The record is filled in by hand and its paths need not exist, because the tests using it compare
// text or run only /bin/sh with it. The expected strings further down repeat these values, so a
// change here has to be made there as well.
OpenClawRuntimeInstallation defaultRecord()
{
    OpenClawRuntimeInstallation installation;
    installation.node = QStringLiteral("/opt/node/bin/node");
    installation.package = QStringLiteral("/usr/local/lib/node_modules/openclaw");
    installation.prefix = QStringLiteral("/usr/local");
    installation.state = QStringLiteral("/Users/me/.openclaw");
    installation.config = QStringLiteral("/Users/me/.openclaw/openclaw.json");
    installation.serviceLabel = QStringLiteral("ai.openclaw.gateway");
    installation.selectedProfile = QStringLiteral("default");
    installation.port = 18789;
    return installation;
}

// Keeps the paths and empties the three optional fields behind OPENCLAW_LAUNCHD_LABEL,
// OPENCLAW_PROFILE and OPENCLAW_GATEWAY_PORT. Comparing both records therefore shows which
// variables depend on a service.
OpenClawRuntimeInstallation unmanagedRecord()
{
    OpenClawRuntimeInstallation installation = defaultRecord();
    installation.serviceLabel.reset();
    installation.selectedProfile.reset();
    installation.port.reset();
    return installation;
}

// Runs a command line through /bin/sh with a bare environment and returns its output.
QString runShell(const QString &commandLine)
{
    ChildProcess child;
    QString error;
    ChildProcess::Options options;
    options.program = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), commandLine};
    // PATH has to be there so that env and sh are found. OPENCLAW_PROFILE is planted on purpose: a
    // command line that failed to set its own value would print "inherited" where a test expects
    // "work".
    options.environment = Environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                      {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("inherited")}};
    // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value. A failed start is recorded and the function goes on to collect().
    EXPECT_TRUE(child.start(options, &error)) << error.toStdString();
    const auto collected = child.collect({std::chrono::seconds(10)});
    EXPECT_EQ(collected.exitStatus, 0) << collected.errors.toStdString();
    return ChildProcess::decode(collected.output);
}

// Starts the options as they stand, with no shell in between, so an argument such as $HOME reaches
// the program literally. Program, arguments and environment must have been filled in before the
// call.
QString runProcess(const ChildProcess::Options &options)
{
    ChildProcess child;
    QString error;
    EXPECT_TRUE(child.start(options, &error)) << error.toStdString();
    const auto collected = child.collect({std::chrono::seconds(10)});
    EXPECT_EQ(collected.exitStatus, 0) << collected.errors.toStdString();
    return ChildProcess::decode(collected.output);
}

// Gives an empty string when the call returns normally, so comparing with a real message also
// fails if nothing was refused. Exceptions other than MaintenanceError are not caught here and end
// the test as a failure.
QString refusal(const std::function<void()> &call)
{
    try {
        call();
    } catch (const MaintenanceError &error) {
        // Checked here once for every refusal that goes through this helper: the error must still
        // permit service recovery, whatever its message says.
        EXPECT_TRUE(error.allowsServiceRecovery());
        return error.message();
    }
    return {};
}

} // namespace

// Compares the whole map, so a variable too many fails just like a wrong value. PATH is put
// together from the folder of node, the prefix's bin folder and the inherited value:
// /opt/node/bin, then /usr/local/bin, then /usr/bin:/bin. HOME passes through untouched.
TEST(RuntimeCommandLine, ApplyingReplacesEveryOpenClawVariable)
{
    // The three OPENCLAW_ values belong to another service, for instance port 19001 against the
    // record's 18789, so any one that survived would show up as a difference.
    const Environment inherited = {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                   {QStringLiteral("HOME"), QStringLiteral("/Users/me")},
                                   {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")},
                                   {QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.work")},
                                   {QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("19001")}};
    const Environment managed = {
        {QStringLiteral("PATH"), QStringLiteral("/opt/node/bin:/usr/local/bin:/usr/bin:/bin")},
        {QStringLiteral("HOME"), QStringLiteral("/Users/me")},
        {QStringLiteral("OPENCLAW_DIST_DIR"), QStringLiteral("/usr/local/lib/node_modules/openclaw/dist")},
        {QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("/Users/me/.openclaw")},
        {QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("/Users/me/.openclaw/openclaw.json")},
        {QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.gateway")},
        {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default")},
        {QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("18789")},
        {QStringLiteral("NODE_OPTIONS"), QStringLiteral("--disable-warning=ExperimentalWarning")},
    };
    EXPECT_EQ(defaultRecord().applying(inherited), managed);

    // An unmanaged runtime removes what it does not know, so nothing inherited reaches the child.
    Environment unmanaged = managed;
    unmanaged.remove(QStringLiteral("OPENCLAW_LAUNCHD_LABEL"));
    unmanaged.remove(QStringLiteral("OPENCLAW_PROFILE"));
    unmanaged.remove(QStringLiteral("OPENCLAW_GATEWAY_PORT"));
    EXPECT_EQ(unmanagedRecord().applying(inherited), unmanaged);

    // Without an inherited PATH the value ends with the separator.
    EXPECT_EQ(unmanagedRecord().applying({}).value(QStringLiteral("PATH")),
              QStringLiteral("/opt/node/bin:/usr/local/bin:"));
}

// The prefix is text for a shell to parse, so spaces and quotes count. It ends with a space
// because command() puts further assignments straight after it. Without a service the last three
// assignments are missing entirely; they are not written with empty values.
TEST(RuntimeCommandLine, PrefixAndCommandLineHaveTheirExactForm)
{
    // PATH is made of two pieces: a single-quoted literal and a double-quoted $PATH that the
    // executing shell expands. Moving $PATH inside the single quotes would hand the child those
    // five characters instead of a search path.
    EXPECT_EQ(defaultRecord().environmentPrefix(),
              QStringLiteral("env PATH='/opt/node/bin:/usr/local/bin':\"$PATH\" NPM_CONFIG_PREFIX='/usr/local' "
                             "npm_config_prefix='/usr/local' OPENCLAW_STATE_DIR='/Users/me/.openclaw' "
                             "OPENCLAW_CONFIG_PATH='/Users/me/.openclaw/openclaw.json' "
                             "OPENCLAW_LAUNCHD_LABEL='ai.openclaw.gateway' OPENCLAW_PROFILE='default' "
                             "OPENCLAW_GATEWAY_PORT=18789 "));
    EXPECT_EQ(unmanagedRecord().environmentPrefix(),
              QStringLiteral("env PATH='/opt/node/bin:/usr/local/bin':\"$PATH\" NPM_CONFIG_PREFIX='/usr/local' "
                             "npm_config_prefix='/usr/local' OPENCLAW_STATE_DIR='/Users/me/.openclaw' "
                             "OPENCLAW_CONFIG_PATH='/Users/me/.openclaw/openclaw.json' "));

    const OpenClawRuntimeInstallation installation = defaultRecord();
    // Without a script of its own, the command falls back to openclaw.mjs in the package. The
    // subcommand text is appended unquoted so that the shell splits it into words, which means a
    // caller must quote anything special in it. The final true adds
    // OPENCLAW_SERVICE_REPAIR_POLICY=external; the call below leaves that argument out and gets no
    // such assignment.
    EXPECT_EQ(installation.command(QStringLiteral("gateway start --json"), std::nullopt, true),
              installation.environmentPrefix()
                  + QStringLiteral("OPENCLAW_SERVICE_REPAIR_POLICY=external "
                                   "OPENCLAW_DIST_DIR='/usr/local/lib/node_modules/openclaw/dist' '/opt/node/bin/node' "
                                   "'/usr/local/lib/node_modules/openclaw/openclaw.mjs' gateway start --json"));
    // Another script brings its own dist folder.
    EXPECT_EQ(installation.command(QStringLiteral("status"), QStringLiteral("/tmp/staged/openclaw.mjs")),
              installation.environmentPrefix()
                  + QStringLiteral("OPENCLAW_DIST_DIR='/tmp/staged/dist' '/opt/node/bin/node' "
                                   "'/tmp/staged/openclaw.mjs' status"));
}

// A round trip: the state path is quoted into the prefix, parsed by a real shell, passed on by env
// and printed by an inner shell. Using printf %s adds no newline and leaves backslashes alone, so
// the output can be compared with the input directly.
TEST(RuntimeCommandLine, TheShellReceivesTheExactStatePath)
{
    OpenClawRuntimeInstallation installation = defaultRecord();
    // Between them the values hold both kinds of quote, a dollar sign, backticks, a backslash, a
    // star, a quote as the last character, non-ASCII letters and a tab. The second one contains
    // '\'' itself, the usual way to write a quote inside single quotes, so text that already looks
    // escaped must survive too.
    for (const QString &state : {QStringLiteral("/Users/me/it's \"here\" $HOME `id` \\ *"), QStringLiteral("/a'\\''b"),
                                 QStringLiteral("/tmp/'"), QStringLiteral("/tmp/Grüße\tstate")}) {
        installation.state = state;
        // The single quotes around the inner script stop the outer shell from expanding
        // $OPENCLAW_STATE_DIR. That shell doesn't have the variable, since env sets it just for
        // the command it starts.
        const QString output = runShell(installation.environmentPrefix()
                                        + QStringLiteral("/bin/sh -c 'printf %s \"$OPENCLAW_STATE_DIR\"'"));
        EXPECT_EQ(output.toUtf8(), state.toUtf8());
    }
}

// Goes the whole way: a service definition is written, parsed into a record, turned into a command
// line and run. The home folder's name holds a quote, double quotes and $HOME, so a path that lost
// its quoting would break the command or change the output.
TEST(RuntimeCommandLine, ACommandLineRunsTheSelectedNodeOnTheSelectedPackage)
{
    TemporaryHome home(QStringLiteral("it's a \"home\" $HOME"));
    GatewayServiceFixture fixture(home);
    const QString plist = fixture.installService(QStringLiteral("ai.openclaw.work"));
    const OpenClawRuntimeInstallation installation = OpenClawRuntimeInstallation::parseManagedService(plist);
    // The package and the npm prefix are expected below realHome(), but the state, the
    // configuration and node's folder below the home path as given. Keep the two apart when adding
    // expectations.
    const QString package = fixture.realHome() + QStringLiteral("/.npm-global/lib/node_modules/openclaw");

    const QString output = runShell(installation.command(QStringLiteral("gateway status --json"), std::nullopt, true));
    // Order matters as well as content, because the printed lines are compared as a list. PATH
    // ends with /usr/bin:/bin because the shell expanded $PATH to the value that runShell() sets.
    const QStringList expected = {
        QStringLiteral("arg=") + package + QStringLiteral("/openclaw.mjs"),
        QStringLiteral("arg=gateway"),
        QStringLiteral("arg=status"),
        QStringLiteral("arg=--json"),
        QStringLiteral("OPENCLAW_STATE_DIR=") + home.filePath(QStringLiteral(".openclaw-work")),
        QStringLiteral("OPENCLAW_CONFIG_PATH=") + home.filePath(QStringLiteral(".openclaw-work/openclaw.json")),
        QStringLiteral("OPENCLAW_PROFILE=work"),
        QStringLiteral("OPENCLAW_LAUNCHD_LABEL=ai.openclaw.work"),
        QStringLiteral("OPENCLAW_GATEWAY_PORT=18789"),
        QStringLiteral("OPENCLAW_DIST_DIR=") + package + QStringLiteral("/dist"),
        QStringLiteral("OPENCLAW_SERVICE_REPAIR_POLICY=external"),
        QStringLiteral("NPM_CONFIG_PREFIX=") + fixture.realHome() + QStringLiteral("/.npm-global"),
        QStringLiteral("npm_config_prefix=") + fixture.realHome() + QStringLiteral("/.npm-global"),
        QStringLiteral("PATH=") + home.filePath(QStringLiteral("node/bin")) + QLatin1Char(':') + fixture.realHome()
            + QStringLiteral("/.npm-global/bin:/usr/bin:/bin"),
    };
    // Skipping empty parts drops the empty piece that split() yields after a final newline.
    EXPECT_EQ(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// One options object goes through three stages, and their order counts. The first stage needs a
// home without services, the second compares with what the first one left behind, and the service
// is installed only before the third.
TEST(RuntimeCommandLine, ConfigureCLIProcessStartsTheSelectedRuntimeOrOpenClawOnThePath)
{
    TemporaryHome home(QStringLiteral("it's home"));
    GatewayServiceFixture fixture(home);
    const Environment environment = {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                     {QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("19001")}};

    // No service: `env openclaw …` in the environment as given; nothing else of the process changes.
    ChildProcess::Options options;
    options.workingDirectory = QStringLiteral("/tmp");
    OpenClawRuntimeInstallation::configureCLIProcess(options, {QStringLiteral("agents"), QStringLiteral("list")},
                                                     environment, home.path());
    EXPECT_EQ(options.program, platform::ToolPaths::path(platform::Tool::Env));
    EXPECT_EQ(options.arguments,
              (QStringList{QStringLiteral("openclaw"), QStringLiteral("agents"), QStringLiteral("list")}));
    // The environment as given, with the runners' one search path.
    EXPECT_EQ(options.environment, OpenClawRuntimeInstallation::withSingleNodeStart(
                                       platform::SearchPath::applied(environment, home.path())));
    EXPECT_EQ(options.workingDirectory, QStringLiteral("/tmp"));

    // A refused selection leaves the process as it was.
    const ChildProcess::Options before = options;
    Environment ambiguous = environment;
    // "node" is a reserved profile name, so it is refused with the same message as a name
    // containing bad characters. This needs no installed service.
    ambiguous.insert(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("node"));
    EXPECT_EQ(refusal([&] {
                  OpenClawRuntimeInstallation::configureCLIProcess(options, {QStringLiteral("x")}, ambiguous,
                                                                   home.path());
              }),
              QStringLiteral("OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."));
    EXPECT_EQ(options.program, before.program);
    EXPECT_EQ(options.arguments, before.arguments);
    EXPECT_EQ(options.environment, before.environment);

    // A service: its node on its package, with its environment (the service's port wins).
    fixture.installService(QStringLiteral("ai.openclaw.gateway"));
    // The options still hold the values of the first stage, so the call has to replace program and
    // arguments, not add to them. Both arguments would be changed by a shell; here they must
    // arrive as they are.
    OpenClawRuntimeInstallation::configureCLIProcess(options, {QStringLiteral("it's"), QStringLiteral("$HOME")},
                                                     environment, home.path());
    const QString output = runProcess(options);
    const QString package = fixture.realHome() + QStringLiteral("/.npm-global/lib/node_modules/openclaw");
    EXPECT_TRUE(
        output.startsWith(QStringLiteral("arg=") + package + QStringLiteral("/openclaw.mjs\narg=it's\narg=$HOME\n")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\nOPENCLAW_GATEWAY_PORT=18789\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\nOPENCLAW_PROFILE=default\n"))) << output.toStdString();
    // The started program prints <unset> for a variable it did not receive. The repair policy
    // belongs to command lines built with that flag, not to a process configured here.
    EXPECT_TRUE(output.contains(QStringLiteral("\nOPENCLAW_SERVICE_REPAIR_POLICY=<unset>\n"))) << output.toStdString();
}

// There are three outcomes: no port, a port or a refusal. Blank text counts as no port. Otherwise
// the value is trimmed and must be a whole decimal number from 1 to 65535, so " 18789\n" gives
// 18789, while "80 80" and "0x50" are refused.
TEST(RuntimeCommandLine, GatewayPortFromTheEnvironment)
{
    struct Case
    {
        std::optional<QString> value;
        std::optional<int> port;
        // When this is true the port column is not looked at, which is why refused rows leave it
        // empty.
        bool refused;
    };
    const QList<Case> cases = {
        {std::nullopt, std::nullopt, false},
        {QString(), std::nullopt, false},
        {QStringLiteral(" \n"), std::nullopt, false},
        {QStringLiteral(" 18789\n"), 18789, false},
        {QStringLiteral("+1"), 1, false},
        {QStringLiteral("65535"), 65535, false},
        {QStringLiteral("0"), std::nullopt, true},
        {QStringLiteral("70000"), std::nullopt, true},
        {QStringLiteral("-8080"), std::nullopt, true},
        {QStringLiteral("80 80"), std::nullopt, true},
        {QStringLiteral("0x50"), std::nullopt, true},
        {QStringLiteral("18789.0"), std::nullopt, true},
    };
    for (const Case &c : cases) {
        Environment environment;
        // An absent value leaves the variable out, whereas QString() sets it to an empty text.
        // Both are separate rows and both must give no port.
        if (c.value)
            environment.insert(QStringLiteral("OPENCLAW_GATEWAY_PORT"), *c.value);
        const std::string name = c.value.value_or(QStringLiteral("(absent)")).toStdString();
        if (c.refused) {
            EXPECT_EQ(refusal([&] { OpenClawRuntimeInstallation::gatewayPort(environment); }),
                      QStringLiteral("OPENCLAW_GATEWAY_PORT is invalid. No Gateway configuration was changed."))
                << name;
        } else {
            EXPECT_EQ(OpenClawRuntimeInstallation::gatewayPort(environment), c.port) << name;
        }
    }
}

// A missing port, or a gateway entry that isn't an object, means nothing is configured. Once the
// port key exists it must hold a usable number, so even null is refused. The type counts here:
// 18789.0 is accepted as a whole number and the text "18789" is refused, the reverse of what the
// environment variable allows.
TEST(RuntimeCommandLine, GatewayPortFromTheConfiguration)
{
    struct Case
    {
        const char *json;
        std::optional<int> port;
        bool refused;
    };
    const QList<Case> cases = {
        {R"({})", std::nullopt, false},
        {R"({"gateway": "local"})", std::nullopt, false},
        {R"({"gateway": {"mode": "local"}})", std::nullopt, false},
        {R"({"gateway": {"port": 18789}})", 18789, false},
        {R"({"gateway": {"port": 18789.0}})", 18789, false},
        {R"({"gateway": {"port": "18789"}})", std::nullopt, true},
        {R"({"gateway": {"port": 18789.5}})", std::nullopt, true},
        {R"({"gateway": {"port": 0}})", std::nullopt, true},
        {R"({"gateway": {"port": 65536}})", std::nullopt, true},
        {R"({"gateway": {"port": true}})", std::nullopt, true},
        {R"({"gateway": {"port": null}})", std::nullopt, true},
    };
    for (const Case &c : cases) {
        // Text that doesn't parse gives an empty object here, which reads as "no port". A typo in
        // a row that expects no port would therefore go unnoticed.
        const QJsonObject configuration = QJsonDocument::fromJson(c.json).object();
        if (c.refused) {
            EXPECT_EQ(refusal([&] { OpenClawRuntimeInstallation::configuredGatewayPort(configuration); }),
                      QStringLiteral("gateway.port in the selected OpenClaw configuration is invalid. No configuration "
                                     "was written."))
                << c.json;
        } else {
            EXPECT_EQ(OpenClawRuntimeInstallation::configuredGatewayPort(configuration), c.port) << c.json;
        }
    }
}

// The flag goes after the user's own options with one space between, so a memory limit stays in
// force. It is not added a second time, nor when --no-warnings is already there. The map functions
// and the shell line must agree on this.
TEST(RuntimeCommandLine, EveryToolCommandStartsOneNodeAndKeepsTheUsersNodeOptions)
{
    const QString flag = QStringLiteral("--disable-warning=ExperimentalWarning");
    const struct
    {
        std::optional<QString> inherited;
        QString expected;
    } cases[] = {
        {std::nullopt, flag},
        {QStringLiteral(""), flag},
        {QStringLiteral("--max-old-space-size=4096"), QStringLiteral("--max-old-space-size=4096 ") + flag},
        {flag, flag},
        {QStringLiteral("--no-warnings"), QStringLiteral("--no-warnings")},
    };
    for (const auto &each : cases) {
        Environment environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};
        if (each.inherited)
            environment.insert(QStringLiteral("NODE_OPTIONS"), *each.inherited);
        EXPECT_EQ(OpenClawRuntimeInstallation::withSingleNodeStart(environment).value(QStringLiteral("NODE_OPTIONS")),
                  each.expected)
            << each.inherited.value_or(QStringLiteral("(none)")).toStdString();
        // applying() has to merge NODE_OPTIONS by the same rule, even though it replaces the
        // OPENCLAW_ variables outright.
        EXPECT_EQ(defaultRecord().applying(environment).value(QStringLiteral("NODE_OPTIONS")), each.expected);
    }

    // The shell's line keeps a value of the user's too, and quotes nothing away.
    for (const QString &inherited : {QString(), QStringLiteral("--max-old-space-size=4096 --trace-warnings")}) {
        // NODE_OPTIONS is assigned as a plain shell variable and not exported, so the inner shell
        // sees it only if the tested line passes it on. The command follows that line directly, so
        // the line must end in a way that lets another command start.
        const QString output = runShell(QStringLiteral("NODE_OPTIONS='") + inherited + QStringLiteral("'; ")
                                        + OpenClawRuntimeInstallation::singleNodeStartLine()
                                        + QStringLiteral("/bin/sh -c 'printf %s \"$NODE_OPTIONS\"'"));
        EXPECT_EQ(output, inherited.isEmpty() ? flag : inherited + QLatin1Char(' ') + flag);
    }
}
