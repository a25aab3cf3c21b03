// Gateway control with a fake OpenClaw through the real runner and the real engine: the port and
// token readers, the status rules, the service flows and their follow-ups, the dashboard and folder
// openers, the redacted configuration, and a profile that cannot be selected.
#include "CommandCenterFixture.h"

#include "commandcenter/CommandCenterConfig.h"
#include "engine/GatewayStatusService.h"
#include "engine/SecretRedactor.h"
#include "support/GatewayServiceFixture.h"
#include "support/ScopedHostSystem.h"

#include <QtCore/QFile>

namespace gateway_control_test {

using LogLevel = CommandCenterLogEntry::LogLevel;
using Status = CommandCenterViewModel::GatewayStatus;

// The port counts only as a whole JSON number from 1 to 65535. Zero, 65536, a fraction, a string
// and a file that is not JSON all end at 18789, as does a missing value.
TEST(CommandCenterConfig, GatewayPortFromTheServiceTheConfigurationOrTheDefault)
{
    struct Case
    {
        const char *name;
        const char *configuration; // nullptr: no file
        int expected;
    };
    const Case cases[] = {
        {"no configuration file", nullptr, 18789},
        {"no gateway.port", R"({"gateway": {}})", 18789},
        {"port 0", R"({"gateway": {"port": 0}})", 18789},
        {"port 65535", R"({"gateway": {"port": 65535}})", 65535},
        {"port 65536", R"({"gateway": {"port": 65536}})", 18789},
        {"a port written as a string", R"({"gateway": {"port": "19000"}})", 18789},
        {"a fraction", R"({"gateway": {"port": 19000.5}})", 18789},
        {"not JSON", "{gateway", 18789},
        {"a port", R"({"gateway": {"port": 19001}})", 19001},
    };
    for (const Case &c : cases) {
        // Home, environment and service manager are made anew for each row, so the configuration
        // of one row cannot reach the next, and the first row really has no file.
        TemporaryHome home;
        CleanOpenClawEnvironment environment;
        // Fixes the kind of service manager, so the search for a managed service runs the same way
        // on each host. No service is written here, which leaves the configuration to decide.
        ScopedServiceManager launchd(platform::GatewayServiceManagerKind::Launchd);
        if (c.configuration)
            home.write(QStringLiteral(".openclaw/openclaw.json"), c.configuration);
        const auto port = CommandCenterConfig::gatewayPort();
        EXPECT_EQ(port.value, c.expected) << c.name;
        // A port that cannot be used is no refusal: the caller gets the default and no message.
        EXPECT_TRUE(port.refusal.isEmpty()) << c.name;
    }
}

// The service says 19123, the file 18800, and neither is the default 18789, so the value that
// comes back tells which source was read.
TEST(CommandCenterConfig, AManagedServicesPortWinsOverTheConfiguration)
{
    TemporaryHome home;
    CleanOpenClawEnvironment environment;
    GatewayServiceFixture services(home);
    services.writePackage();
    services.writeNode();
    services.writeService(GatewayServiceFixture::defaultLabel,
                          services.directArguments(QStringLiteral(".npm-global"), QStringLiteral("19123")));
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"port": 18800}})");
    EXPECT_EQ(CommandCenterConfig::gatewayPort().value, 19123);
}

// The match is a plain search for "error" or "Error" anywhere in the line. "terrors" therefore
// counts, being no separate word, while "ERROR" in capitals does not.
TEST(CommandCenterViewModel, StartOutputIsAnErrorOnlyForTheWordInLowerOrCapitalised)
{
    const std::pair<const char *, LogLevel> lines[] = {
        {"Gateway started", LogLevel::Info},    {"ERROR: shouting is not matched", LogLevel::Info},
        {"an error occurred", LogLevel::Error}, {"Error: port in use", LogLevel::Error},
        {"no terrors here", LogLevel::Error},   {"Errors: 2", LogLevel::Error},
    };
    for (const auto &[line, level] : lines)
        EXPECT_EQ(CommandCenterViewModel::startOutputLevel(QString::fromUtf8(line)), level) << line;
}

TEST(CommandCenterViewModel, DashboardAddressCarriesTheTokenEncodedInTheFragment)
{
    // No token and an empty token give the same bare address, without a "#token=" that has nothing
    // after it.
    EXPECT_EQ(CommandCenterViewModel::dashboardAddress(18789, std::nullopt), QStringLiteral("http://localhost:18789"));
    EXPECT_EQ(CommandCenterViewModel::dashboardAddress(18789, QString()), QStringLiteral("http://localhost:18789"));
    // Space, &, /, ' and # become %20, %26, %2F, %27 and %23, so no character of the token can be
    // read as part of the address. A browser does not send the fragment to the server with its
    // request.
    EXPECT_EQ(CommandCenterViewModel::dashboardAddress(19001, QStringLiteral("a b&c/'d#")),
              QStringLiteral("http://localhost:19001#token=a%20b%26c%2F%27d%23"));
}

// A fixture that cannot be opened gives empty bytes, so its row is then judged like a status
// command that printed nothing.
QByteArray fixtureBytes(const char *name)
{
    QFile file(fixturePath(QString::fromUtf8(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests script the answers of the fake OpenClaw first, then act through the model, and last
// compare the log, the progress and the calls the fake received. The answers can be changed while
// a flow runs, which is how a gateway comes up or goes down in the middle of a test.
class GatewayControl : public CommandCenterFixture
{
protected:
    // The fake's calls whose arguments hold these words in a row.
    int callsWith(const QStringList &words)
    {
        int count = 0;
        for (const FakeCall &call : openclaw.node().calls()) {
            // Slides a window as long as words over the arguments. For "gateway stop --force" and
            // two words it looks at places 0 and 1; a call with fewer arguments than words is not
            // looked into at all.
            for (qsizetype i = 0; i + words.size() <= call.arguments.size(); ++i) {
                if (call.arguments.mid(i, words.size()) == words) {
                    ++count;
                    // A call counts once, even if the words stand in it twice.
                    break;
                }
            }
        }
        return count;
    }
    // The rule goes in front of the earlier ones, so a test can give the same action a new answer
    // later on. The two words need not be the whole call: "gateway stop --force" is answered by
    // the rule for stop.
    void serviceCommandAnswers(const QString &action, const QByteArray &output, int exitCode)
    {
        openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), action}},
                                   {.output = output, .exitCode = exitCode});
    }
    Status checkedStatus()
    {
        bool done = false;
        // The callback writes to a local variable, so the wait has to come before the return.
        model->checkGatewayStatus([&done] { done = true; });
        // The status turns to Checking before the call returns, and the answer comes only with the
        // callback.
        EXPECT_EQ(model->gatewayStatus(), Status::Checking);
        EXPECT_TRUE(waitUntil([&done] { return done; }));
        return model->gatewayStatus();
    }
};

// Output and exit code are judged together. A healthy output is Online only with exit 0 and an
// Error with exit 1, while output that says the service is stopped makes the same exit 1 plain
// Offline.
TEST_F(GatewayControl, StatusOnlineOfflineOrErrorByTheRules)
{
    struct Case
    {
        const char *name;
        QByteArray output;
        int exitCode;
        Status expected;
    };
    const Case cases[] = {
        {"running and RPC healthy", healthy, 0, Status::Online},
        {"stopped", stopped, 1, Status::Offline},
        {"Stopped in capitals is still stopped",
         R"({"service": {"runtime": {"status": "Stopped"}}, "rpc": {"ok": false}})", 1, Status::Offline},
        {"RPC failing on a running service", failing, 1, Status::Error},
        {"a healthy output with a failed exit", healthy, 1, Status::Error},
        {"no JSON at all", "gateway exploded", 1, Status::Error},
        // The real tool where no service manager answers: the service is "unknown" either way.
        {"nothing running, no service manager", fixtureBytes("openclaw/gateway-status-no-gateway.txt"), 1,
         Status::Offline},
        // A gateway that answers is running, whoever started it.
        {"a gateway started by hand answers though it is no service",
         fixtureBytes("openclaw/gateway-status-rpc-answered-no-service-manager.txt"), 0, Status::Online},
    };
    // The rows run on one model, so a status left over from the row before must give way to the
    // new answer.
    for (const Case &c : cases) {
        statusAnswers(c.output, c.exitCode);
        EXPECT_EQ(checkedStatus(), c.expected) << c.name;
    }
    EXPECT_TRUE(logLines().isEmpty()) << "the status check logs nothing";
}

TEST_F(GatewayControl, StartThatReturnsOkWithoutAGatewayInstallsTheService)
{
    // The status stays stopped for the whole test, after the install too. That is why the flow
    // ends by asking for a start and the gateway is Offline at the end.
    statusAnswers(stopped, 1);
    // The second and third line try the rule of startOutputLevel() inside the flow: "an error" is
    // logged as ERROR, while "ERROR loud" stays INFO. The exit code 0 is what leads on to the look
    // at the gateway and then to the install.
    serviceCommandAnswers(QStringLiteral("start"), "Starting...\nan error in a plugin\nERROR loud but fine\n", 0);
    serviceCommandAnswers(QStringLiteral("install"), "Installed LaunchAgent\n", 0);
    writeConfig(R"({"gateway": {"auth": {"token": "never-shown-token"}}})");
    model->startGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway service installed. Now you can Start Gateway.")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    const QString synced
        = QStringLiteral("INFO Gateway token synced from the selected OpenClaw configuration (value hidden).");
    // The whole log is compared, so the order counts. The token is synced after the output of the
    // start and again after that of the install, which is why the same line stands there twice.
    EXPECT_EQ(
        logLines(),
        (QStringList{QStringLiteral("CMD Starting gateway..."), QStringLiteral("INFO Starting..."),
                     QStringLiteral("ERROR an error in a plugin"), QStringLiteral("INFO ERROR loud but fine"), synced,
                     QStringLiteral("WARN Gateway start returned OK but service not responding."),
                     QStringLiteral("INFO Trying to install service..."),
                     QStringLiteral("CMD Installing gateway service..."), QStringLiteral("INFO Installed LaunchAgent"),
                     synced, QStringLiteral("OK Gateway service installed. Now you can Start Gateway.")}));
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("install")}), 1);
    EXPECT_EQ(model->gatewayStatus(), Status::Offline);
    // The outcome still belongs to the start, although an install gave it its text: the install
    // was only a step of the start the user asked for.
    EXPECT_EQ(model->gatewayProgress(),
              GatewayActionProgress::outcome(GatewayActionProgress::start, QStringLiteral("Gateway service installed. Now you can Start Gateway."),
                                            QStringLiteral("green")));
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QLatin1String("never-shown-token"))) << line.toStdString();
}

// A service manager starts the gateway as it installs the service: Install says what is true after
// it, a gateway running, one still starting, or none yet, and only then asks for a start.
TEST_F(GatewayControl, InstallSaysWhetherTheGatewayRunsAfterIt)
{
    // The limit is ten polls long (1000 to 100), so the row whose gateway does not answer reaches
    // it soon.
    const CommandCenterViewModel::Timing timing{.settleAfterStart = 100, .restartPause = 100,
                                                .monitoringInterval = 8000, .startingPoll = 100,
                                                .startingLimit = 1000};
    model->setTiming(timing);
    const struct
    {
        const char *name;
        QByteArray status;
        int exitCode;
        const char *line;
        const char *colour;
    } cases[] = {
        {"running", healthy, 0, "OK Gateway service installed. The gateway is running.", "green"},
        {"its process runs without an answer up to the limit", failing, 1,
         "WARN Gateway service installed. The gateway is still starting and has not answered yet; check its status "
         "again in a moment.",
         "orange"},
        {"nothing runs", stopped, 1, "OK Gateway service installed. Now you can Start Gateway.", "green"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each row, so the wait below cannot be met by a line of the row
        // before.
        model->gatewayLogs()->clear();
        // The status service is shared by the whole process. Without this a row could be judged by
        // the answer given to the last one.
        GatewayStatusService::shared().clear();
        serviceCommandAnswers(QStringLiteral("install"), "Installed LaunchAgent\n", 0);
        statusAnswers(c.status, c.exitCode);
        model->installGatewayService();
        const QString line = QString::fromLatin1(c.line);
        ASSERT_TRUE(waitForLog(line)) << logLines().join(QLatin1Char('\n')).toStdString();
        // The next row changes the answers of the fake, so the work of this one has to be over
        // first.
        ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
        // Exactly one verdict may be logged. A "still starting" followed by a second line, or the
        // other way round, would fail here.
        EXPECT_EQ(logLines().filter(QStringLiteral("Gateway service installed")), QStringList{line});
        // The progress holds the text without its level. The cut is made after the first space:
        // "OK Gateway" is cut at 3, "WARN Gateway" at 5.
        EXPECT_EQ(model->gatewayProgress(), GatewayActionProgress::outcome(GatewayActionProgress::install,
                                                                          line.mid(line.indexOf(u' ') + 1),
                                                                          QString::fromLatin1(c.colour)));
    }
}

// The start's progress and outcome are kept beside the log for the Overview's Start: a failure with
// the lines that say why.
TEST_F(GatewayControl, StartThatFailsIsReportedUnlessTheGatewayAnswersAnyway)
{
    statusAnswers(stopped, 1);
    serviceCommandAnswers(QStringLiteral("start"), "Gateway service disabled.\nTip: openclaw gateway install\n", 1);
    model->startGateway();
    // Read right after the call, without a wait: the first step must be there as soon as the
    // button is pressed.
    EXPECT_EQ(model->gatewayProgress(), GatewayActionProgress::step(GatewayActionProgress::start, QStringLiteral("Starting gateway...")));
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR Gateway start failed (exit 1)")));
    // Only a start that returns 0 without a gateway leads to an install. A start that fails with
    // exit 1 does not, even though its output names the install command.
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("install")}), 0);
    // Neither line of the output names an error, so the reason falls back to the first lines of
    // the output.
    EXPECT_EQ(model->gatewayProgress(),
              GatewayActionProgress::outcome(GatewayActionProgress::start, 
                  QStringLiteral("Gateway start failed (exit 1)"), QStringLiteral("red"),
                  {QStringLiteral("Gateway service disabled."), QStringLiteral("Tip: openclaw gateway install")}));

    // Only the status changes here, and the start command is still scripted to exit with 1. A
    // gateway that answers makes the start a success all the same.
    statusAnswers(healthy, 0);
    model->startGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway started successfully")));
    EXPECT_EQ(model->gatewayStatus(), Status::Online);
    // The fake keeps its calls for the whole test, so this zero covers both starts.
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("install")}), 0);
    EXPECT_EQ(model->gatewayProgress(),
              GatewayActionProgress::outcome(GatewayActionProgress::start, QStringLiteral("Gateway started successfully"), QStringLiteral("green")));

    // A stop takes the place of the start: its line says where the stop stands, under Stop.
    model->stopGateway();
    EXPECT_EQ(model->gatewayProgress(),
              GatewayActionProgress::step(GatewayActionProgress::stop, QStringLiteral("Stopping gateway...")));
    // The stop has to end before the test does, or it would still be running while the fixture is
    // taken down.
    ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
}

// Lines that name an error are taken alone, and the rest of the output is dropped. Without such a
// line the first ones that are not blank are taken, three at most: of the four tips and notices in
// the second row, "Tip: three" is left out.
TEST(CommandCenterViewModel, AFailuresReasonIsItsErrorLinesElseItsFirstLines)
{
    struct Case
    {
        const char *name;
        QStringList output;
        QStringList expected;
    };
    const Case cases[] = {
        {"no output", {}, {}},
        {"no error word: the first lines, blank ones left out",
         {QStringLiteral("Gateway service disabled."), QStringLiteral("  "), QStringLiteral("Tip: one"),
          QStringLiteral("Tip: two"), QStringLiteral("Tip: three")},
         {QStringLiteral("Gateway service disabled."), QStringLiteral("Tip: one"), QStringLiteral("Tip: two")}},
        {"the lines that name an error win",
         {QStringLiteral("Loading plugins"), QStringLiteral("Error: port 18789 in use"), QStringLiteral("bye")},
         {QStringLiteral("Error: port 18789 in use")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandCenterViewModel::failureReason(c.output), c.expected) << c.name;
}

// A fresh gateway on a busy machine answers only some while after its start: while its process runs
// (or its status runs out of time) it is asked again, up to the limit. A start never reinstalls the
// service of a gateway that may still be starting: the reinstall would stop it.
TEST_F(GatewayControl, AGatewayStillStartingIsWaitedForAndNeverReinstalled)
{
    // Holds the level as the log shows it. Where the progress is compared, mid(5) takes off "INFO
    // " again.
    const QString waiting = QStringLiteral("INFO The gateway is still starting. Waiting for it to answer...");
    // Kept without a level, because the log writes it after WARN and the progress shows it bare.
    const QString leftRunning = QStringLiteral("The gateway is still starting and has not answered yet; it is left "
                                               "running. Check its status again in a moment.");
    const QStringList install{QStringLiteral("gateway"), QStringLiteral("install")};
    serviceCommandAnswers(QStringLiteral("start"), "Started\n", 0);
    // A status that ran out of its time on a busy machine says nothing of the process: the wait goes on.
    statusAnswers({}, InstallerEngine::alarmExitCode);
    model->startGateway();
    ASSERT_TRUE(waitForLog(waiting)) << logLines().join(QLatin1Char('\n')).toStdString();
    // Offline would mean that no gateway process runs, and a start that finds this goes on to
    // install the service.
    EXPECT_NE(model->gatewayStatus(), Status::Offline);
    EXPECT_EQ(model->gatewayProgress(), GatewayActionProgress::step(GatewayActionProgress::start, waiting.mid(5)));
    // Changed while the start is waiting: one of its next polls gets the healthy answer and ends
    // the wait.
    statusAnswers(healthy, 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway started successfully")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(callsWith(install), 0);
    // Log and status service are both emptied, so the second round cannot be satisfied by the
    // "waiting" and "started" lines or the healthy answer of the first.
    model->gatewayLogs()->clear();
    GatewayStatusService::shared().clear();

    // The other way to be still starting: here the status command does answer and shows a running
    // service whose RPC fails.
    statusAnswers(failing, 1);
    model->startGateway();
    ASSERT_TRUE(waitForLog(waiting)) << logLines().join(QLatin1Char('\n')).toStdString();
    statusAnswers(healthy, 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway started successfully")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    // The line is logged once for the whole wait, not once for each poll.
    EXPECT_EQ(logLines().filter(waiting).size(), 1);
    EXPECT_EQ(callsWith(install), 0);

    // The limit passes while the process runs, however few asks a busy machine managed before it (the
    // first may answer after it): the start says so and leaves the gateway alone. Start pressed again
    // meanwhile ends the first one's wait without a word.
    const CommandCenterViewModel::Timing timing{.settleAfterStart = 300, .restartPause = 200,
                                                .monitoringInterval = 8000, .startingPoll = 100,
                                                .startingLimit = 60000};
    // The same end is expected for a running process without an answer (exit 1) and for a status
    // that ran out of time (empty output and the alarm code).
    for (const QByteArray &status : {failing, QByteArray()}) {
        model->gatewayLogs()->clear();
        GatewayStatusService::shared().clear();
        // Only this copy gets the short limit. The long one in timing is needed again for the last
        // part of the test.
        CommandCenterViewModel::Timing brief = timing;
        brief.startingLimit = 1000;
        model->setTiming(brief);
        statusAnswers(status, status.isEmpty() ? InstallerEngine::alarmExitCode : 1);
        model->startGateway();
        // The second start takes over from the first. If the first went on waiting, both would
        // reach the limit and the message would be logged twice, which the count below rules out.
        model->startGateway();
        ASSERT_TRUE(waitForLog(QStringLiteral("WARN ") + leftRunning))
            << logLines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
        EXPECT_EQ(logLines().filter(leftRunning).size(), 1) << logLines().join(QLatin1Char('\n')).toStdString();
        // This line opens the way to the install, so its absence shows that the start did not turn
        // that way.
        EXPECT_EQ(logLines().filter(QStringLiteral("Gateway start returned OK")).size(), 0);
        EXPECT_EQ(model->gatewayProgress(), GatewayActionProgress::outcome(GatewayActionProgress::start, leftRunning, QStringLiteral("orange")));
        EXPECT_EQ(callsWith(install), 0);
    }

    // A restart whose gateway still starts at its limit says the same, and never installs.
    model->gatewayLogs()->clear();
    // Runs on what the last round of the loop left behind: the limit of 1000 and the status that
    // runs out of time.
    model->restartGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("WARN ") + leftRunning)) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(callsWith(install), 0);

    // A start still waiting when the user restarts ends there: its outcome would describe nothing,
    // and its reinstall would stop the restarted gateway.
    model->gatewayLogs()->clear();
    // With a limit of 60000 the start is sure to be still waiting when the restart comes, so what
    // ends it is the restart and not the limit.
    model->setTiming(timing);
    statusAnswers(failing, 1);
    model->startGateway();
    ASSERT_TRUE(waitForLog(waiting));
    model->restartGateway();
    // The restart takes over the progress at once, before the old start has had a chance to notice
    // that it is over.
    EXPECT_EQ(model->gatewayProgress(),
              GatewayActionProgress::step(GatewayActionProgress::restart, QStringLiteral("Restarting gateway...")))
        << "a restart is no longer this start";
    // Now no gateway runs for anyone who asks. The restart answers that with its warning; a start
    // still waiting would see the same, log its own line and install. The two checks at the end
    // look for exactly those traces.
    statusAnswers(stopped, 1);
    ASSERT_TRUE(waitForLog(QStringLiteral(
        "WARN Gateway restart returned OK but service not responding. Run: openclaw gateway install")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
    EXPECT_EQ(logLines().filter(QStringLiteral("Gateway start returned OK")).size(), 0)
        << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(callsWith(install), 0);
}

// A stop says where it stands under its button, as a start does: its step, then its outcome, a
// failed one with the lines that say why.
TEST_F(GatewayControl, StopIsForcedAndReportsItsOutcome)
{
    using Progress = GatewayActionProgress;
    statusAnswers(stopped, 1);
    serviceCommandAnswers(QStringLiteral("stop"), "Stopped LaunchAgent\n", 0);
    model->stopGateway();
    EXPECT_EQ(model->gatewayProgress(), Progress::step(Progress::stop, QStringLiteral("Stopping gateway...")));
    // Waits for the status and then compares the log without another wait, so the last line has to
    // be logged by the time the status turns Offline.
    ASSERT_TRUE(waitUntil([this] { return model->gatewayStatus() == Status::Offline; }));
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("CMD Stopping gateway..."), QStringLiteral("INFO Stopped LaunchAgent"),
                           QStringLiteral("OK Gateway stopped")}));
    // The forced stop is checked on the arguments the tool received, since the log does not show
    // them.
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("stop"), QStringLiteral("--force")}), 1);
    EXPECT_EQ(model->gatewayProgress(),
              Progress::outcome(Progress::stop, QStringLiteral("Gateway stopped"), QStringLiteral("green")));

    // The new answer takes the place of the one that succeeded. Exit 4 makes the stop a warning in
    // orange, not a red failure as for a start, and only the line with "Error" is given as the
    // reason.
    serviceCommandAnswers(QStringLiteral("stop"), "Stopping the service\nError: not permitted\n", 4);
    model->stopGateway();
    EXPECT_TRUE(waitForLog(QStringLiteral("WARN Gateway stop returned 4")));
    EXPECT_EQ(model->gatewayProgress(), Progress::outcome(Progress::stop, QStringLiteral("Gateway stop returned 4"),
                                                          QStringLiteral("orange"),
                                                          {QStringLiteral("Error: not permitted")}));
    // The outcome is there before all the work of the stop is done, so the test waits for the rest
    // before the fixture goes.
    ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
}

TEST_F(GatewayControl, RestartIgnoresTheStopAndNeverInstalls)
{
    statusAnswers(stopped, 1);
    // The failing exit code of the stop has no effect on the restart: its output is logged as INFO
    // with the mark [stop], and the start follows.
    serviceCommandAnswers(QStringLiteral("stop"), "stop complained\n", 1);
    // The level of a line comes from its text and the result from the exit code. So this line is
    // logged as ERROR, and yet the restart counts as "returned OK".
    serviceCommandAnswers(QStringLiteral("start"), "Error: still starting\n", 0);
    model->restartGateway();
    // A start in the same position installs the service by itself. A restart only names the
    // command and leaves it to the user.
    const QString warning
        = QStringLiteral("WARN Gateway restart returned OK but service not responding. Run: openclaw gateway install");
    ASSERT_TRUE(waitForLog(warning)) << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("CMD Restarting gateway..."), QStringLiteral("INFO [stop] stop complained"),
                           QStringLiteral("INFO Waiting 2 seconds..."),
                           QStringLiteral("ERROR [start] Error: still starting"), warning}));
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("install")}), 0);
}

// A restart says where it stands under its button, as a start does: each step as it comes, then
// its outcome, a failed one with the lines of its start that say why.
TEST_F(GatewayControl, RestartReportsEachStepAndItsOutcome)
{
    using Progress = GatewayActionProgress;
    statusAnswers(healthy, 0);
    serviceCommandAnswers(QStringLiteral("stop"), "Stopped\n", 0);
    serviceCommandAnswers(QStringLiteral("start"), "Started\n", 0);
    QList<Progress> steps;
    // The lambda writes to the local list by reference, while the model outlives the body of the
    // test. That is one more reason to wait until no work runs before the test ends.
    QObject::connect(model.get(), &CommandCenterViewModel::gatewayProgressChanged, model.get(),
                     [&steps, this] { steps.append(model->gatewayProgress()); });
    model->restartGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway restarted successfully")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    // The list has to match exactly, so a step that is skipped, comes out of order or is announced
    // twice fails the test.
    EXPECT_EQ(steps, (QList<Progress>{
                         Progress::step(Progress::restart, QStringLiteral("Restarting gateway...")),
                         Progress::step(Progress::restart, QStringLiteral("Waiting 2 seconds...")),
                         Progress::step(Progress::restart, QStringLiteral("Starting gateway...")),
                         Progress::outcome(Progress::restart, QStringLiteral("Gateway restarted successfully"),
                                           QStringLiteral("green")),
                     }));

    // Status and start both turn bad here. A gateway that is not there leaves the exit code of the
    // start to decide, and of its output only the line that names the error is kept, without
    // "Loading".
    statusAnswers(stopped, 1);
    serviceCommandAnswers(QStringLiteral("start"), "Loading\nError: port 18789 in use\n", 1);
    model->restartGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR Gateway restart failed (exit 1)")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(model->gatewayProgress(),
              Progress::outcome(Progress::restart, QStringLiteral("Gateway restart failed (exit 1)"),
                                QStringLiteral("red"), {QStringLiteral("Error: port 18789 in use")}));

    // The restart's outcome is no longer shown once a stop has taken its place.
    model->stopGateway();
    ASSERT_TRUE(waitUntil([this] { return !model->hasWorkRunning(); }));
    // Only the action is compared here; the wording of a stop's outcome is checked in the test of
    // the stop.
    EXPECT_EQ(model->gatewayProgress().action, Progress::stop);
}

TEST_F(GatewayControl, DashboardOpensWithTheEncodedTokenOnlyWhenTheOpenerSucceeds)
{
    // The quote, the spaces and the & in the token check that the address reaches the opener
    // encoded and as one argument: "it's a&b" becomes it%27s%20a%26b.
    writeConfig(R"({"gateway": {"port": 19001, "auth": {"token": "it's a&b"}}})");
    model->openDashboard();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Dashboard opened with token")));
    ASSERT_EQ(opener->calls().size(), 1);
    EXPECT_EQ(opener->calls().at(0).arguments,
              QStringList{QStringLiteral("http://localhost:19001#token=it%27s%20a%26b")});

    // The file now has neither a port nor a usable token, so the address falls back to 18789 and
    // has no fragment. The configuration is read again at each opening.
    writeConfig(R"({"gateway": {"auth": {"token": ""}}})");
    model->openDashboard();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Dashboard opened (no token found)")));
    EXPECT_EQ(opener->calls().at(1).arguments, QStringList{QStringLiteral("http://localhost:18789")});

    // The exit code of the opener decides the log line, so a dashboard that was not opened is not
    // reported as opened.
    opener->reply({.exitCode = 3});
    model->openDashboard();
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR Could not open dashboard")));
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QLatin1String("a&b"))) << line.toStdString();
}

TEST_F(GatewayControl, WorkspaceOpensTheSelectedStateFolderQuoteAndAll)
{
    // The space and the quote in the name would break a path put together into a shell command.
    // The folder must arrive as a single, unchanged argument.
    const QString state = home.filePath(QStringLiteral("it's state"));
    environment.set(QStringLiteral("OPENCLAW_STATE_DIR"), state);
    model->openWorkspace();
    // Named by what shows it on this system: no file manager is called Finder here.
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Selected OpenClaw state opened in the file manager")));
    ASSERT_EQ(opener->calls().size(), 1);
    EXPECT_EQ(opener->calls().at(0).arguments, QStringList{state});
    {
        // The other host system holds only inside these braces; the failure below runs on the real
        // one again.
        const ScopedHostSystem macOS(platform::HostSystem::MacOS);
        model->openWorkspace();
        ASSERT_TRUE(waitForLog(QStringLiteral("OK Selected OpenClaw state opened in Finder")));
    }

    // As with the dashboard, an exit code other than 0 turns the message into an error.
    opener->reply({.exitCode = 1});
    model->openWorkspace();
    EXPECT_TRUE(waitForLog(QStringLiteral("ERROR Could not open selected OpenClaw state")));
}

TEST_F(GatewayControl, ViewConfigLogsOnlyRedactedNonBlankLines)
{
    // The blank lines in the file are there on purpose: they must not turn into empty log entries.
    writeConfig("{\n\n  \"gateway\": {\"auth\": {\"token\": \"config-secret-token\"}},\n\n  \"agents\": {}\n}\n");
    model->viewConfig();
    // The lines of the file follow the CMD line one after another. More than two entries shows
    // that they have begun to arrive, and settle() gives the rest time to follow.
    ASSERT_TRUE(waitUntil([this] { return logLines().size() > 2; }));
    settle();
    const QStringList lines = logLines();
    EXPECT_EQ(lines.constFirst(), QStringLiteral("CMD Reading redacted config..."));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String("<redacted>")));
    // Skips the CMD line, which is not part of the file. Below, mid(5) takes off "INFO ", so only
    // the text of the entry is tested for being blank.
    for (const QString &line : lines.mid(1)) {
        EXPECT_TRUE(line.startsWith(QLatin1String("INFO ")));
        EXPECT_FALSE(line.mid(5).trimmed().isEmpty()) << "a blank entry";
        EXPECT_FALSE(line.contains(QLatin1String("config-secret-token"))) << line.toStdString();
    }

    // A hand-written JSON5 file is not shown at all: its secrets cannot all be found.
    writeConfig("{\n  // mine\n  gateway: { auth: { token: \"json5-secret-token\" } },\n}\n");
    // The comment and the keys without quotes make this file invalid as strict JSON, so one
    // warning stands in for its content.
    model->viewConfig();
    // The text is taken from SecretRedactor itself, so the test follows when its wording changes.
    ASSERT_TRUE(waitForLog(QStringLiteral("WARN ") + SecretRedactor::configLeftOutText()));
    EXPECT_FALSE(logLines().join(QLatin1Char('\n')).contains(QLatin1String("json5-secret-token")));

    // A missing file is an error of its own, apart from the warning for a file that is left out.
    QFile::remove(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
    model->viewConfig();
    EXPECT_TRUE(waitForLog(QStringLiteral("ERROR Config not found")));
}

TEST_F(GatewayControl, AnAmbiguousProfileRunsNothing)
{
    // A name with a space and an exclamation mark selects no profile. Each action below must then
    // stop before it starts a process, as no one could say which configuration or gateway it would
    // touch.
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad name!"));
    model->openDashboard();
    model->viewConfig();
    model->openWorkspace();
    model->syncTokenFromConfig();
    model->startGateway();
    // Exit 78 is reported although no command ran: the list of the fake's calls is still empty
    // below. The refusal is passed on as if it were the result of a command, so the start ends in
    // its usual failure message.
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR Gateway start failed (exit 78)")))
        << logLines().join(QLatin1Char('\n')).toStdString();
    // Gives a late call to the tool or the opener time to show up before the lists are checked for
    // being empty.
    settle();
    const QStringList lines = logLines();
    // The four readers, and the token sync after the refused start.
    EXPECT_EQ(lines.filter(QStringLiteral("ERROR OpenClaw profile selection is ambiguous: ")).size(), 5)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("INFO Quillmere blocked this OpenClaw command because the profile is not uniquely selected.")));
    EXPECT_TRUE(openclaw.node().calls().isEmpty());
    EXPECT_TRUE(opener->calls().isEmpty());
    // The refused start leaves the status at Error, not at Offline, as nothing was learned about a
    // gateway.
    EXPECT_EQ(model->gatewayStatus(), Status::Error);
}

} // namespace gateway_control_test

namespace gateway_control_test {

TEST_F(GatewayControl, AScreenThatGoesAwayLeavesItsFlowRunningToTheEnd)
{
    statusAnswers(healthy);
    serviceCommandAnswers(QStringLiteral("start"), "Started\n", 0);
    // From here on the fixture no longer owns the model. Only discard() brings about its deletion.
    auto *discarded = model.release();
    tester.reset();
    bool destroyed = false;
    QStringList logged;
    // The messages are copied out as they come, because the log goes away with the model and could
    // not be read at the end.
    QObject::connect(discarded->gatewayLogs(), &QAbstractItemModel::rowsInserted,
                     [&] { logged.append(discarded->log().entries().constLast().message); });
    QObject::connect(discarded, &QObject::destroyed, [&destroyed] { destroyed = true; });
    discarded->startGateway();
    // Called while the start is under way, so the deletion has to be put off until the flow is
    // over.
    discarded->discard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(destroyed) << "gone while its start still ran";
    ASSERT_TRUE(waitUntil([&destroyed] {
        // Qt delivers a deferred delete when control returns to the right event loop. The test
        // runs in none of its own, so it has to send these events itself, or destroyed would stay
        // false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return destroyed;
    }));
    // This message comes at the very end of the flow, so the start was seen through after its
    // screen had gone, not cut off.
    EXPECT_EQ(logged.constLast(), QStringLiteral("Gateway started successfully"));
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("start")}), 1);
}

TEST_F(GatewayControl, AnIdleScreenThatGoesAwayIsDeletedAtOnce)
{
    auto *discarded = model.release();
    tester.reset();
    bool destroyed = false;
    QObject::connect(discarded, &QObject::destroyed, [&destroyed] { destroyed = true; });
    // No flow runs here, so nothing holds the deletion back. The test above shows the opposite
    // case, where a running start delays it.
    discarded->discard();
    EXPECT_TRUE(waitUntil(
        [&destroyed] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return destroyed;
        },
        2000));
}

} // namespace gateway_control_test

namespace gateway_control_test {

TEST_F(GatewayControl, ACommandThatOutlivesItsCommandCentreIsLeftAlone)
{
    // The pause of 150 ms between the lines keeps the command running long enough for the command
    // centre to be taken away in the middle of it.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("start")}},
                               {.output = "one\ntwo\n", .exitCode = 0, .linePause = std::chrono::milliseconds(150)});
    model->startGateway();
    // Once its command runs (after the look whether a gateway already answers), the command
    // centre goes away.
    ASSERT_TRUE(waitUntil([this] { return callsWith({QStringLiteral("gateway"), QStringLiteral("start")}) == 1; }));
    tester.reset();
    // Deletes the model outright, where discard() would have waited for the start. What the
    // command still prints must not reach the deleted object.
    model.reset();
    settle(); // the start runs to its end; its lines find nobody to deliver to
    // Still the one call from before: nothing was started again or followed up after the model had
    // gone.
    EXPECT_EQ(callsWith({QStringLiteral("gateway"), QStringLiteral("start")}), 1);
}

} // namespace gateway_control_test
