// Router setup as a sequence of `openclaw` commands over a fake: each step, each failure row, the
// retried reload, the smoke test and the staged bridge folder.
#include "RoutedChatServiceFixture.h"

#include "platform/Paths.h"

#include <QtCore/QDirIterator>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// In the configurations below this path leads through agents, entries and quillmere-router to the
// chosen model.
const QString setupModelPath = u"agents.entries.quillmere-router.decisionModel"_s;
// Has no quillmere-router entry, so setup must choose the decision model itself. Its port, 18790,
// has to turn up again in the final gateway call.
const QByteArray setupFreshConfiguration = R"({"gateway":{"port":18790},"agents":{"defaults":{},"entries":{"main":{"default":true}}}})";
// The fresh configuration plus the router agent's entry. It serves as the file that "config set"
// leaves behind and as the starting point for tests in which that step is to be skipped.
const QByteArray setupConfiguredConfiguration =
    R"({"gateway":{"port":18790},"agents":{"defaults":{},"entries":{"main":{"default":true},)"
    R"("quillmere-router":{"decisionModel":"onnx/gliner2.5-small-v1"}}}})";
// The probabilities add up to 1 (0.9 + 0.05 + 0.05) and the named route has the highest, which
// setup accepts as a working decision.
const QByteArray setupSmokeDecision =
    R"({"ok":true,"result":{"status":"ok","route":"economical","probabilities":{"economical":0.9,"reasoning":0.05,)"
    R"("coding":0.05},"routerModel":"onnx/gliner2.5-small-v1","providerId":"onnx"}})";

// Lists the bridge folders that setup staged and has not removed; tests expect none after success
// and after failure.
QStringList setupStagedFolders()
{
    QStringList found;
    QDirIterator it(platform::Paths::privateTemporaryDirectory(), {u"quillmere-router-plugin-*"_s}, QDir::Dirs);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// Adds the replies for a complete, successful setup to the base fixture, and a thread that plays
// the tool's effect on the configuration file. Tests put a reply in front with replyFirst to
// change the outcome of one step.
struct SetupFixture : RoutedServiceFixture
{
    QStringList reports;
    // Set by the test's thread and read by the watcher, hence atomic.
    std::atomic<bool> stopWatching = false;
    std::thread watcher;
    QStringList stagedFiles; // what the staged folder held when OpenClaw installed it

    SetupFixture()
    {
        // Replaces the configuration from the base constructor, which names no gateway port.
        writeConfiguration(setupFreshConfiguration);
        // Matched as the whole call, while the patterns below also match calls that have further
        // words around them.
        openclaw->reply(FakeWhen{.arguments = {u"--version"_s}, .exactly = true}, {.output = "OpenClaw 2026.9.6 (4f2c1e0)"});
        // An exit code of 1 here means that the plugin is not installed; setup must take it as a
        // reason to install, not as a failure.
        openclaw->reply(FakeWhen{.arguments = {u"plugins"_s, u"inspect"_s}}, {.output = "Plugin not found: onnx", .exitCode = 1});
        openclaw->reply(FakeWhen{.arguments = {u"config"_s, u"validate"_s}}, {.output = R"({"valid":true,"path":"x"})"});
        openclaw->reply(FakeWhen{.arguments = {u"quillmere.router.classify"_s}}, {.output = setupSmokeDecision});
        // Has no condition, so it answers the commands that the patterns above do not match.
        openclaw->reply({.output = "ok"});
    }

    // The watcher uses members of this fixture, so it must have ended before they are destroyed; a
    // std::thread destroyed while joinable would also terminate the program. Tests that never
    // start it have nothing to join.
    ~SetupFixture() override
    {
        stopWatching = true;
        if (watcher.joinable())
            watcher.join();
    }

    // Plays OpenClaw's side of the "config set": once the call is made, the file holds `configuration`.
    // The staged folder is listed when its install call is made.
    void saveOnConfigSet(const QByteArray &configuration)
    {
        // The command takes 700 ms while the watcher pauses 20 ms between looks, which gives it
        // time for up to 35 of them. The file is thus written before the command returns and setup
        // reads it back.
        openclaw->replyFirst(FakeWhen{.arguments = {u"config"_s, u"set"_s}}, {.output = "Updated.", .delay = 700ms});
        openclaw->replyFirst(FakeWhen{.arguments = {u"plugins"_s, u"install"_s, u"--force"_s}}, {.output = "ok"});
        watcher = std::thread([this, configuration] {
            // An empty configuration counts as saved from the start, so the thread leaves the file
            // alone.
            bool saved = configuration.isEmpty();
            while (!stopWatching) {
                for (const QStringList &call : calls()) {
                    // Without the flag each later look would find the same recorded call and write
                    // the file again.
                    if (!saved && call.mid(0, 2) == QStringList{u"config"_s, u"set"_s}) {
                        writeConfiguration(configuration);
                        saved = true;
                    }
                }
                std::this_thread::sleep_for(20ms);
            }
        });
    }

    // Reports are appended, so they add up when a test runs setup more than once.
    void runSetup() { service().setup([this](const QString &text) { reports.append(text); }); }
    RoutedChatError setupError()
    {
        return routedErrorOf([this] { runSetup(); });
    }

    // The commands after the version check, by their first words.
    QStringList commandHeads() const
    {
        QStringList heads;
        // Skips the first call, the version check. mid() stops at the end of a shorter call, so
        // "config validate --json" and "plugins enable onnx" come out whole.
        for (const QStringList &call : calls().mid(1))
            heads.append(call.mid(0, 3).join(u' '));
        return heads;
    }
};

// The progress texts of a setup that starts from nothing, in order. The retry text is not among
// them, as it appears only when the plugin reload is refused.
const QStringList setupAllReports = {
    u"Installing the local ONNX decision provider…"_s, u"Downloading and verifying the local model…"_s,
    u"Selecting ONNX for the beta router only…"_s,     u"Installing the Quillmere decision bridge…"_s,
    u"Loading both local plugins in the running Gateway…"_s, u"Testing a local decision…"_s,
};

} // namespace

TEST_F(SetupFixture, RunsEveryStepInOrderAndRemovesTheStagedFolder)
{
    saveOnConfigSet(setupConfiguredConfiguration);
    runSetup();
    EXPECT_EQ(reports, setupAllReports);
    // The heads leave out call 0, so head n is call n + 1: "config set" is head 5 and call 6, the
    // bridge install head 7 and call 8. The staged folder's path is read from the call itself,
    // because its full name is not fixed.
    EXPECT_EQ(commandHeads(), (QStringList{u"plugins inspect onnx"_s, u"plugins install @openclaw/onnx@2026.9.6"_s,
                                           u"plugins enable onnx"_s, u"onnx download gliner2.5-small-v1"_s,
                                           u"onnx probe gliner2.5-small-v1"_s,
                                           u"config set "_s + setupModelPath, u"config validate --json"_s,
                                           u"plugins install "_s + calls()[8].value(2), u"plugins enable quillmere-router"_s,
                                           u"plugins reload onnx"_s, u"gateway call quillmere.router.classify"_s}));
    EXPECT_EQ(calls()[6], (QStringList{u"config"_s, u"set"_s, setupModelPath, u"onnx/gliner2.5-small-v1"_s}));
    EXPECT_EQ(calls()[8].mid(3), (QStringList{u"--force"_s, u"--accept-capabilities"_s}));
    EXPECT_TRUE(QFileInfo(calls()[8].value(2)).fileName().startsWith(u"quillmere-router-plugin-"_s));
    // Words 0 to 2 are the gateway method, 3 and 4 the port from the configuration, and word 6
    // holds the parameters checked below.
    EXPECT_EQ(calls().last().mid(3, 2), (QStringList{u"--port"_s, u"18790"_s}));
    // The smoke decision goes as the bundled bridge takes a request: in a file the arguments name.
    EXPECT_TRUE(calls().last().value(6).startsWith(u"{\"paramsFile\":"_s)) << calls().last().value(6).toStdString();
    EXPECT_TRUE(setupStagedFolders().isEmpty());
}

TEST_F(SetupFixture, SkipsWhatIsAlreadyDone)
{
    // The decision model is already chosen (blanks around it are tolerated) and the pinned plugin is installed.
    writeConfiguration(QByteArray(setupConfiguredConfiguration).replace("\"onnx/gliner2.5-small-v1\"", "\"  onnx/gliner2.5-small-v1\\n\""));
    // A log line precedes the JSON and must be passed over. The version found equals the wanted
    // 2026.9.6, so no install is needed.
    openclaw->replyFirst(FakeWhen{.arguments = {u"plugins"_s, u"inspect"_s}},
                         {.output = "[plugins] scanning\n{\"plugin\":{\"id\":\"onnx\",\"packageVersion\":\"2026.9.6\"}}"});
    runSetup();
    EXPECT_FALSE(reports.contains(u"Selecting ONNX for the beta router only…"_s));
    const QStringList heads = commandHeads();
    EXPECT_FALSE(heads.contains(u"plugins install @openclaw/onnx@2026.9.6"_s));
    EXPECT_FALSE(heads.contains(u"config set "_s + setupModelPath));
    EXPECT_FALSE(heads.contains(u"config validate --json"_s));
    // Being installed does not mean being enabled, so this step runs all the same.
    EXPECT_TRUE(heads.contains(u"plugins enable onnx"_s));

    // A newer plugin is not the pinned one: the pinned version goes over it.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    openclaw->reply(FakeWhen{.arguments = {u"plugins"_s, u"inspect"_s}},
                    {.output = R"({"plugin":{"id":"onnx","packageVersion":"2026.9.7"}})"});
    // The bare number must be understood as well as the longer line with name and build that the
    // fixture's constructor sets.
    openclaw->reply(FakeWhen{.arguments = {u"--version"_s}}, {.output = "2026.9.6"});
    openclaw->reply(FakeWhen{.arguments = {u"quillmere.router.classify"_s}}, {.output = setupSmokeDecision});
    openclaw->reply({.output = "ok"});
    runSetup();
    EXPECT_TRUE(commandHeads().contains(u"plugins install @openclaw/onnx@2026.9.6"_s));
}

// Three configurations end setup before its first progress report: another decision model already
// chosen, no file at all, and a remote gateway.
TEST_F(SetupFixture, StopsBeforeChangingAnythingItMustNotChange)
{
    writeConfiguration(QByteArray(setupConfiguredConfiguration).replace("onnx/gliner2.5-small-v1", "onnx/other-model"));
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"The quillmere-router agent already has another decision "
                                                           u"model (onnx/other-model). Quillmere left that choice unchanged."_s));
    EXPECT_TRUE(reports.isEmpty());
    // Only the version check ran, so the existing choice was noticed before any command that could
    // change something.
    EXPECT_EQ(calls().size(), 1);

    QFile::remove(home.filePath(u".openclaw/openclaw.json"_s));
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"Quillmere could not read the selected OpenClaw "
                                                           u"configuration. Router setup was not started."_s));

    writeConfiguration(R"({"gateway":{"mode":"remote"}})");
    EXPECT_EQ(setupError().kind(), RoutedChatError::Kind::gatewayNotLocal);
    // The reports were not cleared in between, so this covers the missing file as well as the
    // remote gateway.
    EXPECT_TRUE(reports.isEmpty());
}

// Setup reads the configuration again after "config set" and goes by what it finds there, not by
// the command's reply.
TEST_F(SetupFixture, TheSavedConfigurationDecides)
{
    // "config set" claims success but nothing was saved.
    saveOnConfigSet({});
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"OpenClaw did not save the local decision model. Router "
                                                           u"setup stopped before loading the bridge."_s));
    EXPECT_FALSE(commandHeads().contains(u"config validate --json"_s));
}

TEST_F(SetupFixture, AnInvalidSavedConfigurationStopsSetup)
{
    // Invalid, as the real tool says it: exit 1 with the verdict on its output.
    openclaw->replyFirst(FakeWhen{.arguments = {u"config"_s, u"validate"_s}},
                         {.output = fixture(u"routedchat/config-validate-invalid-2026.9.6.json"_s), .exitCode = 1});
    // The file does receive the chosen model, so setup gets past reading it back and it is the
    // validation verdict that stops it.
    saveOnConfigSet(setupConfiguredConfiguration);
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"OpenClaw did not validate the saved router configuration. "
                                                           u"Router setup stopped before loading the bridge."_s));
    EXPECT_TRUE(setupStagedFolders().isEmpty());
}

TEST_F(SetupFixture, RetriesOnlyAReloadThatIsStillFinishingWork)
{
    writeConfiguration(setupConfiguredConfiguration);
    // Holds both phrases that a retry depends on: the retained work and the replacement that was
    // not applied. The second half of the test drops the latter.
    const QByteArray busy = "Error: plugin onnx still has active retained work; replacement not applied";
    // Calls are counted from 1 here. With the model already chosen, "config set" and its
    // validation fall away: version, inspect, install, enable, download, probe, bridge install and
    // bridge enable are calls 1 to 8. The reload is call 9, so calls 9, 10 and 11 are refused and
    // call 12 succeeds.
    for (int call = 0; call < 3; ++call)
        openclaw->replyFirst(FakeWhen{.call = 9 + call}, {.output = busy, .exitCode = 1});
    runSetup();
    EXPECT_EQ(reports.count(u"ONNX is finishing local work; retrying the plugin load…"_s), 3);
    // One growing pause for each refusal. The base fixture records them, so the 19 s in total are
    // never slept.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{3s, 6s, 10s}));
    EXPECT_EQ(reports.last(), u"Testing a local decision…"_s);

    // One phrase alone is a plain failure.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    openclaw->reply(FakeWhen{.arguments = {u"--version"_s}}, {.output = "2026.9.6"});
    openclaw->reply(FakeWhen{.arguments = {u"plugins"_s, u"reload"_s}},
                    {.output = "Error: plugin onnx still has active retained work", .exitCode = 1});
    openclaw->reply({.output = "ok"});
    // Otherwise the three retry reports from the first half would still be in the list and fail
    // the check below.
    reports.clear();
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"Local router command failed: Error: plugin onnx still has "
                                                           u"active retained work"_s));
    EXPECT_FALSE(reports.contains(u"ONNX is finishing local work; retrying the plugin load…"_s));
    // The reload comes after the bridge install, so a folder had been staged by then and the
    // failure must still remove it.
    EXPECT_TRUE(setupStagedFolders().isEmpty());
}

// Each round reaches the last step and fails there differently: a reason given by the bridge is
// passed on, an error without one becomes "smoke-test-failed", and an unknown method means that
// the bridge is not loaded, so setup is required.
TEST_F(SetupFixture, TheSmokeTestMustDecide)
{
    writeConfiguration(setupConfiguredConfiguration);
    openclaw->replyFirst(FakeWhen{.arguments = {u"quillmere.router.classify"_s}},
                         {.output = R"({"ok":true,"result":{"status":"unavailable","reason":"decision-model-unavailable"}})"});
    EXPECT_EQ(setupError(), RoutedChatError::routerUnavailable(u"decision-model-unavailable"_s));
    openclaw->replyFirst(FakeWhen{.arguments = {u"quillmere.router.classify"_s}}, {.output = R"({"status":"error"})"});
    EXPECT_EQ(setupError(), RoutedChatError::routerUnavailable(u"smoke-test-failed"_s));
    openclaw->replyFirst(FakeWhen{.arguments = {u"quillmere.router.classify"_s}},
                         {.output = "unknown method: quillmere.router.classify", .exitCode = 1});
    EXPECT_EQ(setupError().kind(), RoutedChatError::Kind::routerSetupRequired);
}

TEST_F(SetupFixture, AMissingResourceOrAFailedInstallLeavesNoStagedFolder)
{
    writeConfiguration(setupConfiguredConfiguration);
    const RoutedChatError missing = routedErrorOf([&] {
        // Withholds one file of the bridge and finds the others just as the fixture's default
        // locator does.
        service([](const QString &name) -> std::optional<QString> {
            if (name == u"quillmere-router-package.json"_s)
                return std::nullopt;
            return QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/../../Resources/bundle/") + name;
        }).setup([](const QString &) {});
    });
    EXPECT_EQ(missing, RoutedChatError::commandFailed(
                           u"The Quillmere router resource quillmere-router-package.json is missing from this app build."_s));
    EXPECT_FALSE(commandHeads().join(u'\n').contains(u"--force"_s));
    // The missing file must end setup before the bridge is enabled.
    EXPECT_FALSE(commandHeads().contains(u"plugins enable quillmere-router"_s));
    EXPECT_TRUE(setupStagedFolders().isEmpty());

    // These two flags belong to the bridge install, so the step fails when the staged folder is
    // already on disk.
    openclaw->replyFirst(FakeWhen{.arguments = {u"--force"_s, u"--accept-capabilities"_s}},
                         {.output = "Error: plugin manifest invalid", .exitCode = 1});
    // The tool's own output becomes part of the message, which tells the user what it objected to.
    EXPECT_EQ(setupError(), RoutedChatError::commandFailed(u"Local router command failed: Error: plugin manifest invalid"_s));
    EXPECT_TRUE(setupStagedFolders().isEmpty());
}
