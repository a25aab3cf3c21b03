// The start-up sequence with fake tools on PATH: install statuses, the Homebrew prompt, the first
// screen, the build label, the saved keys and the gateway token, and the order and generation of
// the answers.
#include "shell/StateObjectFixture.h"

#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "install/InstallSettings.h"
#include "platform/FixedLocations.h"
#include "shell/StartupProbes.h"
#include "support/FakeGatewayProbe.h"
#include "support/FakeOpenClaw.h"
#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/LMStudioPresence.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <atomic>

namespace {

using Screen = InstallerViewModel::Screen;

class StartupSequence : public StateObjectFixture
{
protected:
    StartupSequence() { tools.putFirstOnPath(); }
    ~StartupSequence() override { platform::FixedLocations::clearOverrides(); }

    // A supported Node, or one that does not answer.
    void node(bool supported, std::chrono::milliseconds delay = {})
    {
        FakeReply reply{supported ? FakeOutput("v26.10.0\n") : FakeOutput(), {}, supported ? 0 : 1};
        reply.delay = delay;
        tools.tool(QStringLiteral("node")).reply(reply);
    }

    void lmStudio(bool installed)
    {
        const QString application = home.filePath(QStringLiteral("Applications-%1/LM Studio.app").arg(++m_applications));
        if (installed)
            QDir().mkpath(application);
        platform::FixedLocations::setOverride(platform::Location::LMStudioApplication, application);
    }

    FakeToolFolder tools;

private:
    int m_applications = 0;
};

TEST_F(StartupSequence, InstallStatusesAndTheHomebrewPromptFollowTheTools)
{
    struct Row
    {
        bool brew, node, openClaw, lmStudio;
        bool prompt;
    };
    const Row rows[] = {
        {false, true, false, false, false}, // Homebrew missing, a supported Node: no prompt
        {true, false, true, true, false},   // Node missing, Homebrew there: no prompt
        {false, false, false, false, true}, // both missing: the prompt
        {true, true, true, false, false},
    };
    for (const Row &row : rows) {
        FakeToolFolder rowTools(QStringLiteral("row-bin"));
        rowTools.putFirstOnPath();
        if (row.brew)
            rowTools.tool(QStringLiteral("brew")).reply({});
        if (row.openClaw)
            rowTools.tool(QStringLiteral("openclaw")).reply({});
        rowTools.tool(QStringLiteral("node")).reply({row.node ? FakeOutput("v24.16.2\n") : FakeOutput(), {}, row.node ? 0 : 1});
        lmStudio(row.lmStudio);
        const auto state = makeState();
        // The version refresh asks Node again, on its own.
        state->install()->installedVersionsProbe = [] { return InstallController::InstalledVersions{}; };
        ASSERT_TRUE(bootstrapToEnd(*state));

        const auto either = [](bool present, const char *yes) { return QString::fromLatin1(present ? yes : "PENDING"); };
        const std::string context = "brew " + std::to_string(row.brew) + ", node " + std::to_string(row.node)
                                    + ", openclaw " + std::to_string(row.openClaw);
        EXPECT_EQ(state->install()->statusHomebrew(), either(row.brew, "SKIP")) << context;
        EXPECT_EQ(state->install()->statusLMStudio(), either(row.lmStudio, "SKIP")) << context;
        EXPECT_EQ(state->install()->statusNode(), either(row.node, "SKIP")) << context;
        EXPECT_EQ(state->install()->ocStepNode(), either(row.node, "OK")) << context;
        EXPECT_EQ(state->install()->statusOpenClaw(), either(row.openClaw, "SKIP")) << context;
        EXPECT_EQ(state->install()->ocStepCli(), either(row.openClaw, "OK")) << context;
        EXPECT_EQ(state->models()->hasExistingOpenClawSetup(), row.openClaw) << context;
        EXPECT_EQ(state->install()->statusOpenClawCheck(), QStringLiteral("PENDING"));
        EXPECT_EQ(state->install()->statusModel(), QStringLiteral("SKIP")) << context; // the starting mode installs no model
        EXPECT_EQ(state->core()->showHomebrewPrompt(), row.prompt) << context;
        // One Node probe serves the three lines that ask.
        EXPECT_EQ(rowTools.tool(QStringLiteral("node")).calls().size(), 1) << context;
    }
}

TEST_F(StartupSequence, LMStudioStatusFindsItWhereverItIs)
{
    node(true);
    for (const LMStudioPresenceRow &row : lmStudioPresenceRows) {
        const PlacedLMStudio placed(row.place);
        const auto state = makeState();
        state->install()->installedVersionsProbe = [] { return InstallController::InstalledVersions{}; };
        ASSERT_TRUE(bootstrapToEnd(*state));
        EXPECT_EQ(state->install()->statusLMStudio(), QString::fromLatin1(row.present ? "SKIP" : "PENDING")) << row.name;
    }
}

TEST_F(StartupSequence, HardwareAndTheRecommendedModelAreFilledAndTheRefreshesStarted)
{
    node(true);
    const auto state = makeState();
    std::atomic<int> versionProbes = 0;
    state->install()->installedVersionsProbe = [&versionProbes] {
        ++versionProbes;
        InstallController::InstalledVersions versions;
        versions.openclaw = {QStringLiteral("Not installed"), QStringLiteral("Unknown"), false};
        versions.brew = versions.lmStudio = QStringLiteral("Not installed");
        versions.node = QStringLiteral("v24.16.2");
        return versions;
    };
    bool snapshotStarted = false;
    QObject::connect(state->core(), &ApplicationCore::runtimeSnapshotIsRefreshingChanged,
                     [&snapshotStarted, &state] { snapshotStarted |= state->core()->runtimeSnapshotIsRefreshing(); });
    ASSERT_TRUE(bootstrapToEnd(*state));
    EXPECT_TRUE(snapshotStarted);
    EXPECT_TRUE(waitUntil([&state] { return !state->install()->machineDetails().isEmpty(); }));
    EXPECT_FALSE(state->localModels()->chip().isEmpty());
    EXPECT_TRUE(state->localModels()->ram().endsWith(QStringLiteral(" GB")));
    EXPECT_EQ(state->localModels()->ram(), QString::number(state->localModels()->detectedHardwareProfile().memoryGB) + QStringLiteral(" GB"));
    EXPECT_FALSE(state->localModels()->recommendation().isEmpty());
    EXPECT_EQ(state->localModels()->selectedModel(), state->localModels()->recommendation());
    // The version refresh was started and published its answer.
    EXPECT_TRUE(waitUntil([&state] { return state->updates()->nodeVersion() == QStringLiteral("v24.16.2"); }));
    EXPECT_EQ(versionProbes, 1);
    EXPECT_TRUE(state->updates()->nodeUpToDate());
    EXPECT_EQ(state->updates()->openclawUpdateStatus(), QStringLiteral("Not installed"));
}

TEST_F(StartupSequence, TheFirstScreenIsChosenBeforeAnyProbeAnswers)
{
    struct Row
    {
        QStringList arguments;
        bool onboardingCompleted;
        Screen screen;
    };
    const Row rows[] = {
        {{QStringLiteral("Quillmere")}, false, Screen::Onboarding},
        {{QStringLiteral("Quillmere")}, true, Screen::Home},
        {{QStringLiteral("Quillmere"), QStringLiteral("--self-update-completed")}, true, Screen::Updates},
        // The reason a failed self-update left beside the restored application.
        {{QStringLiteral("Quillmere"), QStringLiteral("--self-update-failed"),
          home.filePath(QStringLiteral("Applications/.quillmere-update-1/error.txt"))}, true, Screen::Updates},
        {{QStringLiteral("Quillmere"), QStringLiteral("--self-update-failed"), home.filePath(QStringLiteral("error.txt"))},
         true, Screen::Home},
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    home.write(QStringLiteral("Applications/.quillmere-update-1/request.json"), "{}");
    home.write(QStringLiteral("Applications/.quillmere-update-1/error.txt"), "Quillmere did not quit.");
    home.write(QStringLiteral("error.txt"), "Quillmere did not quit.");
    QFile::setPermissions(home.filePath(QStringLiteral("Applications/.quillmere-update-1")), owner | QFile::ExeOwner);
    for (const char *file : {"request.json", "error.txt"})
        QFile::setPermissions(home.filePath(QStringLiteral("Applications/.quillmere-update-1/") + QLatin1String(file)), owner);
    node(true, std::chrono::milliseconds(300));
    for (const Row &row : rows) {
        // Each row a first start: the row before's node answer, shared for a while, would arrive at once.
        ToolVersionAnswers::shared().clear();
        preferences().setValue(QStringLiteral("quillmere.onboardingCompleted"), row.onboardingCompleted);
        const auto state = makeState(row.arguments);
        state->bootstrap();
        EXPECT_EQ(state->core()->screen(), row.screen); // set before bootstrap returns
        EXPECT_EQ(state->install()->statusNode(), QStringLiteral("PENDING")); // nothing probed has arrived yet
        ASSERT_TRUE(waitUntil([&state] { return state->install()->statusNode() == QLatin1String("SKIP"); }));
        EXPECT_EQ(state->core()->screen(), row.screen);
    }
}

// A returning user whose gateway runs: the start-up sequence and Home's first refresh (Home is the
// first screen, and refreshes when shown) share one full gateway status, the screens that ask a
// tool's version share one answer, no channel is probed before the Channels screen shows, and
// Homebrew is asked nothing where it is not offered. Every
// tool the start reaches is a recording fake, first on the search path.
TEST_F(StartupSequence, AReturningUsersStartRunsOneGatewayStatus)
{
    FakeOpenClaw openclaw;
    openclaw.install(home);
    FakeTool &node = openclaw.node();
    node.reply({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    node.reply({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
               {.output = R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})"});
    node.reply({.output = "{}"});
    QList<FakeTool *> others;
    for (const char *name : {"npm", "brew", "lms", "git"})
        others.append(&openclaw.tools().tool(QString::fromLatin1(name)).reply({.output = "{}"}));
    preferences().setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
    // npm's latest release, asked earlier today: kept for a day.
    preferences().set(InstallSettings::openclawLatestVersionCheck,
                      QString::number(QDateTime::currentSecsSinceEpoch() - 3600) + QStringLiteral(" 2026.9.6"));

    const auto state = makeState();
    ASSERT_TRUE(bootstrapToEnd(*state));
    ASSERT_EQ(state->core()->screen(), Screen::Home);
    state->home()->refreshHomeDashboard(false); // as Home's showing asks
    ASSERT_TRUE(waitUntil([&state] {
        return state->core()->gatewayIsRunning() && !state->home()->isRefreshingHome()
            && !state->core()->runtimeSnapshotIsRefreshing() && !state->cron()->cronJobsIsLoading();
    }));
    for (int round = 0; round < 3; ++round) { // answers that start more work, and that work's answers
        settle();
        StartupProbes::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    QStringList starts;
    qsizetype statuses = 0;
    qsizetype channelProbes = 0;
    for (const FakeCall &call : node.calls()) {
        starts << QStringLiteral("node ") + call.arguments.join(QLatin1Char(' '));
        statuses += call.arguments.join(QLatin1Char(' ')).contains(QLatin1String("gateway status"));
        channelProbes += call.arguments.join(QLatin1Char(' ')).contains(QLatin1String("channels status"));
    }
    for (FakeTool *tool : others)
        for (const FakeCall &call : tool->calls())
            starts << tool->name() + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' '));
    const std::string listed = starts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statuses, 1) << listed;
    EXPECT_EQ(channelProbes, 0) << "the Channels screen probes them when it is shown\n" << listed;
    EXPECT_LE(starts.size(), 8) << listed;
    EXPECT_TRUE(state->core()->gatewayIsRunning());
}

// A local-model user's first turn often goes while the start runs: the start asks OpenClaw's
// model report (a start of the tool for seconds of a processor) nothing about the cloud
// credentials that user's chat does not use, nor does the chat when it is shown. The mode follows
// the configured model only late in the start, so the start decides from the configuration.
TEST_F(StartupSequence, ALocalModelUsersStartRunsNoModelReport)
{
    FakeOpenClaw openclaw;
    openclaw.install(home);
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"defaults": {"model": "lmstudio/qwen/qwen3-8b"}}})");
    FakeTool &node = openclaw.node();
    node.reply({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    node.reply({.output = "{}"});
    for (const char *name : {"npm", "brew", "lms", "git"})
        openclaw.tools().tool(QString::fromLatin1(name)).reply({.output = "{}"});
    preferences().setValue(QStringLiteral("quillmere.onboardingCompleted"), true);

    const auto state = makeState();
    ASSERT_TRUE(bootstrapToEnd(*state));
    for (int round = 0; round < 3; ++round) { // answers that start more work, and that work's answers
        settle();
        StartupProbes::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    ASSERT_EQ(state->models()->inferenceMode(), ModelsController::InferenceMode::Local);
    state->models()->refreshOpenClawChatInfo(); // as the chat's showing asks, before a first turn
    settle();
    QThreadPool::globalInstance()->waitForDone();
    QStringList reports;
    for (const FakeCall &call : node.calls())
        if (call.arguments.join(QLatin1Char(' ')).contains(QLatin1String("models status")))
            reports << call.arguments.join(QLatin1Char(' '));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
}

// A returning user whose gateway answers its own probe: the start reads its full status once, in
// the background, for what only the status knows (its service); a screen shown after asks for
// none; a screen's Refresh button reads it again; a chat turn's preparation reads none. A status
// that runs out of its time meanwhile leaves the gateway online.
TEST_F(StartupSequence, WithTheProbeReadyTheStatusRunsOncePerStartAndOnEachRefreshButNeverOnATurn)
{
    FakeGatewayProbe gateway;
    struct Overrides
    {
        explicit Overrides(int port) { GatewayProbe::shared().setPortOverride(port); }
        ~Overrides()
        {
            GatewayProbe::shared().setPortOverride({});
            GatewayStatusService::shared().setSharingWindow(GatewayStatusService::sharingWindow);
        }
    } overrides(gateway.port());
    GatewayStatusService::shared().clear();
    FakeOpenClaw openclaw;
    openclaw.install(home);
    FakeTool &node = openclaw.node();
    node.reply({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    node.reply({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
               {.exitCode = InstallerEngine::alarmExitCode});
    node.reply({.output = "{}"});
    for (const char *name : {"npm", "brew", "lms", "git"})
        openclaw.tools().tool(QString::fromLatin1(name)).reply({.output = "{}"});
    preferences().setValue(QStringLiteral("quillmere.onboardingCompleted"), true);

    const auto state = makeState();
    const auto drained = [&state] {
        for (int round = 0; round < 3; ++round) {
            settle();
            StartupProbes::pool().waitForDone();
            QThreadPool::globalInstance()->waitForDone();
        }
        return !state->home()->isRefreshingHome() && !state->core()->runtimeSnapshotIsRefreshing();
    };
    const auto statuses = [&node] {
        qsizetype runs = 0;
        for (const FakeCall &call : node.calls())
            runs += call.arguments.join(QLatin1Char(' ')).contains(QLatin1String("gateway status"));
        return runs;
    };
    const auto online = [&state] {
        return state->core()->gatewayState() == GatewayState::Online && state->core()->runtimeSnapshot().gatewayReady;
    };

    ASSERT_TRUE(bootstrapToEnd(*state));
    state->home()->refreshHomeDashboard(false); // Home's showing
    ASSERT_TRUE(waitUntil(drained));
    EXPECT_EQ(statuses(), 1) << "the start reads the service once";
    EXPECT_TRUE(online());

    bool shown = false;
    state->home()->refreshControlCenter([&shown] { shown = true; }); // the control centre's showing
    ASSERT_TRUE(waitUntil([&] { return shown && drained(); }));
    EXPECT_EQ(statuses(), 1) << "a screen's showing reads the probe only";

    // The answer is old enough to be asked again.
    GatewayStatusService::shared().setSharingWindow(std::chrono::milliseconds(1));
    state->home()->refreshControlCenterOnRequest();
    ASSERT_TRUE(waitUntil(drained));
    EXPECT_EQ(statuses(), 2) << "the control centre's Refresh reads the service";
    state->home()->refreshHomeDashboard(); // Home's Refresh button
    ASSERT_TRUE(waitUntil(drained));
    EXPECT_EQ(statuses(), 3) << "Home's Refresh reads the service";
    EXPECT_TRUE(online()) << "a status that ran out of time made an answering gateway look down";

    EXPECT_EQ(state->engine->prepareChatGateway(false, {}).state, InstallState::Ok);
    ASSERT_TRUE(waitUntil(drained));
    EXPECT_EQ(statuses(), 3) << "a turn's way reads the probe only";
}

// The window shows its first screen before the sequence begins, and a user can leave it at once:
// the sequence does not take them back.
TEST_F(StartupSequence, LeavesTheScreenTheUserMovedToBeforeItBegan)
{
    node(true, std::chrono::milliseconds(0));
    preferences().setValue(QStringLiteral("quillmere.onboardingCompleted"), false);
    const auto state = makeState();
    ASSERT_EQ(state->core()->screen(), Screen::Onboarding);
    state->core()->setScreen(Screen::Options);
    ASSERT_TRUE(bootstrapToEnd(*state));
    EXPECT_EQ(state->core()->screen(), Screen::Options);
}

TEST_F(StartupSequence, StepsApplyInOrderWhateverOrderTheProbesAnswerIn)
{
    // Node answers last; the label and the token, which come after the statuses, must wait for it.
    node(true, std::chrono::milliseconds(600));
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"auth": {"token": "from-config"}}})");
    const auto state = makeState();
    QStringList changes;
    QObject::connect(state->install(), &InstallController::statusNodeChanged, [&changes] { changes << QStringLiteral("statuses"); });
    QObject::connect(state->updates(), &UpdatesController::quillmereBuildLabelChanged, [&changes] { changes << QStringLiteral("label"); });
    QObject::connect(state->models(), &ModelsController::gatewayTokenChanged, [&changes] { changes << QStringLiteral("token"); });
    QObject::connect(state->core(), &ApplicationCore::showHomebrewPromptChanged, [&changes] { changes << QStringLiteral("prompt"); });

    ASSERT_TRUE(bootstrapToEnd(*state));
    EXPECT_EQ(changes, (QStringList{QStringLiteral("statuses"), QStringLiteral("label"), QStringLiteral("token")}));
    EXPECT_EQ(state->models()->gatewayToken(), QStringLiteral("from-config"));
}

TEST_F(StartupSequence, ALaterSequenceDropsTheAnswersOfAnEarlierOne)
{
    node(true, std::chrono::milliseconds(400));
    const auto state = makeState();
    int statusChanges = 0;
    int finished = 0;
    QObject::connect(state->install(), &InstallController::statusNodeChanged, [&statusChanges] { ++statusChanges; });
    QObject::connect(state.get(), &InstallerViewModel::bootstrapFinished, [&finished] { ++finished; });
    state->bootstrap();
    state->bootstrap();
    ASSERT_TRUE(waitUntil([&finished] { return finished > 0; }));
    settle(); // the first sequence's probes answer too

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(statusChanges, 1);
}

class BuildLabel : public StartupSequence
{
protected:
    // A repository with one commit in a folder of `name` under the home folder.
    QString repository(const QString &name)
    {
        const QString folder = home.filePath(name);
        QDir().mkpath(folder);
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
              QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Q"), QStringLiteral("-c"), QStringLiteral("user.email=q@example.com"),
                          QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                          QStringLiteral("first")}})
            git(folder, arguments);
        return folder;
    }

    static QString git(const QString &folder, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral("/usr/bin/git"), arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(QLatin1Char(' ')).toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QString labelFor(const std::optional<QString> &folder)
    {
        if (folder)
            environment.set(QStringLiteral("QUILLMERE_REPO_DIR"), *folder);
        else
            environment.unset(QStringLiteral("QUILLMERE_REPO_DIR"));
        const auto state = makeState();
        bool answered = false;
        QObject::connect(state->updates(), &UpdatesController::quillmereBuildLabelChanged, [&answered] { answered = true; });
        state->refreshQuillmereBuildLabel();
        EXPECT_TRUE(waitUntil([&answered] { return answered; }));
        return state->updates()->quillmereBuildLabel();
    }
};

TEST_F(BuildLabel, ComesFromTheCheckoutWhateverItsFolderIsCalled)
{
    // A folder with a quote and blanks reaches git as one word.
    const QString quoted = repository(QStringLiteral("it's my repo"));
    const QString commit = git(quoted, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    EXPECT_EQ(labelFor(quoted), commit); // no tags: the abbreviated commit

    git(quoted, {QStringLiteral("tag"), QStringLiteral("v1.4.0")});
    EXPECT_EQ(labelFor(quoted), QStringLiteral("v1.4.0"));
}

TEST_F(BuildLabel, NoCheckoutGivesBuildUnknown)
{
    EXPECT_EQ(labelFor(home.filePath(QStringLiteral("not-a-checkout"))), QStringLiteral("build unknown"));
    EXPECT_EQ(labelFor(std::nullopt), QStringLiteral("build unknown")); // ~/Quillmere is not there
    EXPECT_EQ(StartupProbes::checkoutFolder(QStringLiteral("/Users/me"), {}), QStringLiteral("/Users/me/Quillmere"));
}

class SavedKeys : public StartupSequence
{
protected:
    std::unique_ptr<InstallerViewModel> loaded(const std::function<void(InstallerViewModel &)> &before = {})
    {
        auto state = makeState();
        if (before)
            before(*state);
        bool answered = false;
        QObject::connect(state->models(), &ModelsController::cloudProviderAuthConfiguredChanged, [&answered] { answered = true; });
        state->loadExistingConfigIfPresent();
        EXPECT_TRUE(waitUntil([&answered] { return answered; }));
        return state;
    }
};

TEST_F(SavedKeys, TheFirstFileGivesTheTokenAndTheLastGivesTheKeys)
{
    home.write(QStringLiteral(".openclaw/.env"), "OPENCLAW_GATEWAY_TOKEN=token-a\nOPENROUTER_API_KEY=\"key-a\"\n"
                                                 "ANTHROPIC_API_KEY=anthropic\n# WHATSAPP_NUMBER=commented\n");
    home.write(QStringLiteral(".openclaw/.env.local"), "OPENCLAW_GATEWAY_TOKEN=token-b\nOPENROUTER_API_KEY=key-b\n"
                                                       "ANTHROPIC_API_KEY=\nWHATSAPP_NUMBER=+41790000000\n");
    const auto state = loaded();
    EXPECT_EQ(state->models()->gatewayToken(), QStringLiteral("token-a"));
    EXPECT_EQ(state->models()->openRouterApiKey(), QStringLiteral("key-b"));
    EXPECT_EQ(state->models()->anthropicApiKey(), QString()); // an empty value replaces too
    EXPECT_EQ(state->models()->whatsappNumber(), QStringLiteral("+41790000000"));
    EXPECT_TRUE(state->models()->enableWhatsApp());
    EXPECT_EQ(state->models()->selectedProvider(), InstallerViewModel::AIProvider::OpenRouter);
    EXPECT_TRUE(state->models()->cloudProviderAuthConfigured()); // the OpenRouter key is in the form
    EXPECT_EQ(state->core()->logs(), QStringLiteral("Loaded existing .env values"));
}

TEST_F(SavedKeys, TheProviderIsTheFirstWithAKey)
{
    struct Row
    {
        const char *file;
        InstallerViewModel::AIProvider provider;
        bool configured;
    };
    const Row rows[] = {
        {"XAI_API_KEY=x\n", InstallerViewModel::AIProvider::XAI, true},
        {"ANTHROPIC_API_KEY=a\nOPENAI_API_KEY=o\n", InstallerViewModel::AIProvider::OpenAI, true},
        {"WHATSAPP_NUMBER=+1555\n", InstallerViewModel::AIProvider::OpenRouter, false}, // unchanged, and still logged
        {"export GEMINI_API_KEY='quoted'\n", InstallerViewModel::AIProvider::Gemini, true},
    };
    for (const Row &row : rows) {
        home.write(QStringLiteral(".openclaw/.env"), row.file);
        const auto state = loaded();
        EXPECT_EQ(state->models()->selectedProvider(), row.provider) << row.file;
        EXPECT_EQ(state->models()->cloudProviderAuthConfigured(), row.configured) << row.file;
        EXPECT_EQ(state->core()->logs(), QStringLiteral("Loaded existing .env values")) << row.file;
    }
    // OpenClaw reads shell-style files: an exported, single-quoted value is the value itself.
    EXPECT_EQ(loaded()->models()->geminiApiKey(), QStringLiteral("quoted"));
}

TEST_F(SavedKeys, NoFileLogsNothingAndAnAmbiguousProfileSaysWhy)
{
    EXPECT_TRUE(loaded()->core()->logs().isEmpty());

    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad profile!"));
    const auto state = loaded([](InstallerViewModel &state) {
        state.models()->setOpenRouterApiKey(QStringLiteral("typed"));
        state.models()->setCloudProviderAuthConfigured(true);
    });
    EXPECT_TRUE(state->core()->logs().startsWith(
        QStringLiteral("Skipped saved environment values because the OpenClaw profile is ambiguous: OPENCLAW_PROFILE")));
    EXPECT_FALSE(state->models()->cloudProviderAuthConfigured());
    EXPECT_EQ(state->models()->openRouterApiKey(), QStringLiteral("typed"));
}

TEST_F(SavedKeys, TheConfigurationTokenReplacesTheEnvironmentsAndANumberIsIgnored)
{
    node(true);
    home.write(QStringLiteral(".openclaw/.env"), "OPENCLAW_GATEWAY_TOKEN=from-env\n");
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"auth": {"token": "from-config"}}})");
    auto state = makeState();
    state->models()->setUserGeneratedToken(true);
    state->models()->setGatewayToken(QStringLiteral("generated"));
    ASSERT_TRUE(bootstrapToEnd(*state));
    EXPECT_EQ(state->models()->gatewayToken(), QStringLiteral("from-config")); // the user's token gave way only to it

    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"auth": {"token": 12345}}})");
    state = makeState();
    ASSERT_TRUE(bootstrapToEnd(*state));
    EXPECT_EQ(state->models()->gatewayToken(), QStringLiteral("from-env"));

    for (const QByteArray &other : {QByteArray("[1, 2]"), QByteArray("{not json"), QByteArray(R"({"gateway": {"auth": {"token": ""}}})")}) {
        home.write(QStringLiteral(".openclaw/openclaw.json"), other);
        const auto direct = makeState();
        direct->models()->setGatewayToken(QStringLiteral("kept"));
        direct->loadTokenFromConfig();
        settle();
        EXPECT_EQ(direct->models()->gatewayToken(), other.contains("\"\"") ? QString() : QStringLiteral("kept")) << other.constData();
    }
}

} // namespace
