// The guided setup's order and stop rules over a table of step outcomes (no process is started),
// its start checks, and what it writes and never writes.
#include "ScriptedSetupActions.h"

#include "install/InstallWorld.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "support/ControllerFixture.h"
#include "updates/UpdatesController.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include <semaphore>

using namespace Qt::StringLiterals;

namespace {

using Screen = Navigation::Screen;
using Mode = ModelsController::InferenceMode;
using Provider = ModelsController::AIProvider;

// Has the prefix and length the start checks ask for, and is distinctive enough to search for in a
// log.
const QString cloudKey = QStringLiteral("sk-or-v1-0123456789abcdef");

// Builds the title line and its indented message: OK, "Step 1 - Node" and "node" give "[OK] Step 1
// - Node" and "  node". The lines of the LM Studio phase carry an arrow before the message, so the
// tables spell those out.
QStringList linePair(const char *state, const char *title, const QString &message)
{
    return {QStringLiteral("[%1] %2").arg(QLatin1String(state), QLatin1String(title)), QStringLiteral("  ") + message};
}

// The six lines a run logs on a Homebrew system when it needs nothing from Homebrew: the steps are
// still named, each with its reason.
QStringList skippedPreflight()
{
    return linePair("SKIP", "Preflight - Xcode CLI Tools", QStringLiteral("Selected dependencies do not require Xcode CLI Tools"))
        + linePair("SKIP", "Preflight - Homebrew",
                   QStringLiteral("Supported Node and selected inference runtime do not require Homebrew"))
        + linePair("SKIP", "Preflight - Brew Doctor", QStringLiteral("Brew Doctor not required"));
}

// The message of configuration steps that the run did not come to because an earlier step had
// failed.
const QString notAttempted = QStringLiteral("Not attempted");

// The fields a run writes, in one comparable record.
struct Fields
{
    // PENDING is the value of a field no run has touched, so a row of the table names just what
    // its run changes: {"FAIL"} sets node and leaves the rest. Rows without names rely on this
    // order of fields.
    std::string node = "PENDING";
    std::string openClaw = "PENDING";
    std::string check = "PENDING";
    std::string config = "PENDING";
    std::string service = "PENDING";
    std::string lmStudio = "PENDING";
    std::string model = "PENDING";

    // Compares all fields, so a status that changed unexpectedly fails the row too.
    friend bool operator==(const Fields &, const Fields &) = default;
    // GoogleTest prints a mismatch through this operator, which names each field in the message.
    friend std::ostream &operator<<(std::ostream &out, const Fields &f)
    {
        return out << "node=" << f.node << " cli=" << f.openClaw << " check=" << f.check << " config=" << f.config
                   << " service=" << f.service << " lmstudio=" << f.lmStudio << " model=" << f.model;
    }
};

// The order must follow the declaration in Fields. All are strings, so two swapped entries would
// compile and compare the wrong statuses.
Fields fieldsOf(InstallWorld &world)
{
    return {world.install.statusNode().toStdString(),    world.install.statusOpenClaw().toStdString(),
            world.install.statusOpenClawCheck().toStdString(), world.install.statusConfig().toStdString(),
            world.install.statusService().toStdString(), world.install.statusLMStudio().toStdString(),
            world.install.statusModel().toStdString()};
}

// The install controller alone on its neighbours. A run that writes the gateway's configuration
// asks for its token to be read back, which is the root's: here it reads nothing, and the tests
// read what the writers were given instead.
class GuidedSetup : public ControllerFixture
{
protected:
    static InstallController::Dependencies installTable()
    {
        InstallController::Dependencies table;
        table.loadTokenFromConfig = [] {};
        return table;
    }
    // A world that passes the start checks for a cloud run. Its gateway token is set, so the run
    // hands over this one and creates none.
    std::unique_ptr<InstallWorld> cloudWorld()
    {
        auto world = std::make_unique<InstallWorld>(installTable());
        world->models().setInferenceMode(Mode::Cloud);
        world->models().setSelectedProvider(Provider::OpenRouter);
        world->models().setSelectedOpenRouterModel(QStringLiteral("openrouter/x/y"));
        world->models().setOpenRouterApiKey(cloudKey);
        world->models().setGatewayToken(QStringLiteral("gateway-token"));
        // Where the run leaves the screen tells how far it came: Options after a blocked
        // preflight, Install after a later failure, Ready after success.
        world->core().setScreen(Screen::Options);
        return world;
    }
    // No gateway token is set here, so a run from this world has to create one.
    std::unique_ptr<InstallWorld> localWorld()
    {
        auto world = std::make_unique<InstallWorld>(installTable());
        world->models().setInferenceMode(Mode::Local);
        world->models().setSelectedProvider(Provider::Custom);
        // Takes the first entry of the catalog, so the tests follow the catalog and depend on no
        // model name. An empty catalog would break this.
        world->localModels().setSelectedModel(world->localModels().localModelCatalog().constFirst().name);
        world->core().setScreen(Screen::Options);
        return world;
    }
    // Runs with the scripted engine calls to the end of the run.
    bool runToEnd(InstallWorld &world, const std::shared_ptr<ScriptedSetupActions> &actions)
    {
        // Has to be in place before the start, or the run would go to the real engine.
        world.install.guidedSetupActions = actions;
        world.install.runOpenClawGuidedSetup();
        // A refused start leaves the flag down, and the wait below would then report success for a
        // run that did not happen.
        EXPECT_TRUE(world.core().isRunning());
        const bool ended = waitUntil([&world] { return !world.core().isRunning(); });
        // Statuses, the log and the screen can still be written by queued work after the flag has
        // dropped.
        settle();
        return ended;
    }
    // Splitting an empty string gives one empty line, so an empty log is turned into an empty list
    // by hand.
    static QStringList logLines(InstallWorld &world)
    {
        return world.core().logs().isEmpty() ? QStringList() : world.core().logs().split(QLatin1Char('\n'));
    }
};

TEST_F(GuidedSetup, StopRulesOverStepOutcomes)
{
    // Its message is reused in the expected log lines, which shows the reason being passed on
    // unchanged.
    const StepResult fail = StepResult::fail(QStringLiteral("it broke"));
    struct Row
    {
        const char *name;
        bool local;
        // Sets the scripted outcomes before the run starts. Most rows capture by reference, so the
        // table must not outlive the results declared in this test.
        std::function<void(ScriptedSetupActions &)> arrange;
        // Compared as a whole and in order, so an extra call after a stop fails the row just as a
        // missing one does.
        QStringList calls;
        Fields fields;
        QStringList log;
        Screen screen;
    };
    const QString localId = QStringLiteral("lmstudio/");
    // What a cloud run with a supported Node does first: the Node step, a look for OpenClaw, then
    // its installation because none is present.
    const QStringList openClawChain = {QStringLiteral("node"), QStringLiteral("hasCommand openclaw"), QStringLiteral("cli")};
    // The agent comes before the key in the order of calls, while the summary prints the key as 2d
    // ahead of the agent as 2f. Lists of calls and of log lines therefore differ in order.
    const QStringList configChain = {QStringLiteral("gateway"), QStringLiteral("model"), QStringLiteral("agent")};
    // An unscripted step succeeds with its own call name as the message, which is why "node" or
    // "cli" stands as the text here.
    const QStringList summaryOk = linePair("OK", "Step 1 - Node", QStringLiteral("node"))
        + linePair("OK", "Step 2 - OpenClaw CLI", QStringLiteral("cli"))
        + linePair("OK", "Step 2b - Write gateway config", QStringLiteral("gateway"))
        + linePair("OK", "Step 2c - Write model config", QStringLiteral("model"));
    // There is no line for Step 2d in this group: the summary leaves the key out when its step did
    // not run.
    const QStringList neverConfigured = linePair("SKIP", "Step 2b - Write gateway config", notAttempted)
        + linePair("SKIP", "Step 2c - Write model config", notAttempted)
        + linePair("SKIP", "Step 2f - Create default agent", notAttempted);

    // A vector and not an array, because the outcomes of Step 3 are appended below.
    std::vector<Row> rows = {
        {"cloud with a supported Node", false, [](ScriptedSetupActions &) {},
         openClawChain + configChain + QStringList{QStringLiteral("key"), QStringLiteral("verify")},
         {"OK", "OK", "OK", "OK", "OK", "SKIP", "SKIP"},
         skippedPreflight() + summaryOk + linePair("OK", "Step 2d - Write API key", QStringLiteral("key"))
             + linePair("OK", "Step 2f - Create default agent", QStringLiteral("agent"))
             + linePair("OK", "Step 3 - Repair, restart, and verify gateway", QStringLiteral("verify")),
         Screen::Ready},
        {"Xcode FAIL", false,
         [&](ScriptedSetupActions &a) {
             // An unsupported Node brings in the preflight. No brew is present, so the run asks
             // for the Xcode tools before it tries to install Homebrew, and a failure there keeps
             // it from getting that far.
             a.supportedNode = false;
             a.outcomes[QStringLiteral("xcode")] = fail;
         },
         {QStringLiteral("hasCommand brew"), QStringLiteral("xcode")},
         {"FAIL"},
         linePair("FAIL", "Preflight - Xcode CLI Tools", fail.message)
             + QStringList{QStringLiteral("Setup blocked: Xcode CLI Tools are required before installing OpenClaw.")},
         Screen::Options},
        {"Homebrew FAIL", false,
         [&](ScriptedSetupActions &a) {
             // One step further than the row above: Xcode succeeds, Homebrew fails. Both rows mark
             // Node as FAIL though its step was not called, leave the other fields at PENDING and
             // write no summary.
             a.supportedNode = false;
             a.outcomes[QStringLiteral("homebrew")] = fail;
         },
         {QStringLiteral("hasCommand brew"), QStringLiteral("xcode"), QStringLiteral("homebrew")},
         {"FAIL"},
         linePair("OK", "Preflight - Xcode CLI Tools", QStringLiteral("xcode"))
             + linePair("FAIL", "Preflight - Homebrew", fail.message)
             + QStringList{QStringLiteral("Setup blocked: Homebrew is required before installing Node and OpenClaw.")},
         Screen::Options},
        {"LM Studio FAIL", true, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("lmstudio")] = fail; },
         {QStringLiteral("lmstudio")},
         {.lmStudio = "FAIL", .model = "SKIP"},
         {QStringLiteral("[FAIL] LM Studio"), QStringLiteral("  ↳ it broke"),
          QStringLiteral("Setup stopped before OpenClaw configuration because LM Studio could not be installed.")},
         Screen::Install},
        {"download FAIL", true,
         [&](ScriptedSetupActions &a) {
             // The progress line reaches the log ahead of the failed Model title. LM Studio keeps
             // its OK, the model fails, and no OpenClaw step is called.
             a.downloadLines = {QStringLiteral("Downloading model-q4.gguf 45%")};
             a.outcomes[QStringLiteral("download")] = fail;
         },
         {QStringLiteral("lmstudio"), QStringLiteral("download")},
         {.lmStudio = "OK", .model = "FAIL"},
         {QStringLiteral("[OK] LM Studio"), QStringLiteral("  ↳ lmstudio"), QStringLiteral("Downloading model-q4.gguf 45%"),
          QStringLiteral("[FAIL] Model"),
          QStringLiteral("Setup stopped before OpenClaw configuration because the selected local model could not be "
                         "downloaded.")},
         Screen::Install},
        {"readiness gate", true,
         [&](ScriptedSetupActions &a) {
             // An empty result has the state PENDING and no message, hence the bare arrow in the
             // log. The gate wants proof, so an undecided answer stops the run as a failure would,
             // after one more look at the loaded model.
             a.readinessLines = {QStringLiteral("Loading the model")};
             a.outcomes[QStringLiteral("readiness")] = StepResult{};
         },
         {QStringLiteral("lmstudio"), QStringLiteral("download"), QStringLiteral("readiness"), QStringLiteral("loaded")},
         {.lmStudio = "OK", .model = "PENDING"},
         {QStringLiteral("[OK] LM Studio"), QStringLiteral("  ↳ lmstudio"), QStringLiteral("[OK] Model"),
          QStringLiteral("  ↳ Loading the model"), QStringLiteral("[PENDING] LM Studio provider readiness"),
          QStringLiteral("  ↳ "),
          QStringLiteral("Setup stopped before OpenClaw configuration because LM Studio did not prove a loaded model, "
                         "16K+ context, and provider response.")},
         Screen::Install},
        {"Node FAIL still tries the CLI", false, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("node")] = fail; },
         openClawChain,
         {"FAIL", "OK", "FAIL", "PENDING", "FAIL", "SKIP", "SKIP"},
         skippedPreflight() + linePair("FAIL", "Step 1 - Node", fail.message)
             + linePair("OK", "Step 2 - OpenClaw CLI", QStringLiteral("cli")) + neverConfigured
             + linePair("FAIL", "Step 3 - Repair, restart, and verify gateway",
                        QStringLiteral("Node setup failed; OpenClaw configuration was left unchanged.")),
         Screen::Install},
        {"CLI FAIL", false, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("cli")] = fail; }, openClawChain,
         {"OK", "FAIL", "FAIL", "PENDING", "FAIL", "SKIP", "SKIP"},
         skippedPreflight() + linePair("OK", "Step 1 - Node", QStringLiteral("node"))
             + linePair("FAIL", "Step 2 - OpenClaw CLI", fail.message) + neverConfigured
             + linePair("FAIL", "Step 3 - Repair, restart, and verify gateway",
                        QStringLiteral("OpenClaw installation failed; configuration was left unchanged.")),
         Screen::Install},
        {"2a FAIL stops the chain", false,
         [&](ScriptedSetupActions &a) {
             // With OpenClaw present the backup takes the place of the installation and Step 2 is
             // reported as SKIP. When the backup fails, nothing is configured and its reason is
             // repeated under Step 3.
             a.openClawPresent = true;
             a.outcomes[QStringLiteral("backup")] = fail;
         },
         {QStringLiteral("node"), QStringLiteral("hasCommand openclaw"), QStringLiteral("backup")},
         {"OK", "SKIP", "FAIL", "PENDING", "FAIL", "SKIP", "SKIP"},
         skippedPreflight() + linePair("OK", "Step 1 - Node", QStringLiteral("node"))
             + linePair("SKIP", "Step 2 - OpenClaw CLI", QStringLiteral("OpenClaw already installed, switching to modify mode"))
             + linePair("FAIL", "Step 2a - Backup, migrate, and verify existing Gateway", fail.message) + neverConfigured
             + linePair("FAIL", "Step 3 - Repair, restart, and verify gateway", fail.message),
         Screen::Install},
        {"2f FAIL", false, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("agent")] = fail; },
         openClawChain + configChain,
         {"OK", "OK", "FAIL", "FAIL", "FAIL", "SKIP", "SKIP"},
         skippedPreflight() + summaryOk + linePair("FAIL", "Step 2f - Create default agent", fail.message)
             + linePair("FAIL", "Step 3 - Repair, restart, and verify gateway", fail.message),
         Screen::Install},
    };
    // Adds a row for each state Step 3 can report. OK alone leads to the Ready screen; SKIP,
    // PENDING and FAIL stay on Install, although all the steps before were successful.
    for (const StepResult &verify : {StepResult::ok(QStringLiteral("verified")), StepResult::skip(QStringLiteral("skipped")),
                                      StepResult{InstallState::Pending, QStringLiteral("unknown")}, fail}) {
        // The same word serves as the expected status and in the title, for instance PENDING for
        // an undecided result.
        const QString word = rawValue(verify.state);
        const std::string state = word.toStdString();
        // The result is captured by value because the loop variable is gone by the time the row
        // runs.
        rows.push_back({"Step 3 outcome", false, [verify](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("verify")] = verify; },
                        openClawChain + configChain + QStringList{QStringLiteral("key"), QStringLiteral("verify")},
                        {"OK", "OK", state, "OK", state, "SKIP", "SKIP"},
                        skippedPreflight() + summaryOk + linePair("OK", "Step 2d - Write API key", QStringLiteral("key"))
                            + linePair("OK", "Step 2f - Create default agent", QStringLiteral("agent"))
                            + linePair(word.toLatin1().constData(), "Step 3 - Repair, restart, and verify gateway",
                                       verify.message),
                        verify.state == InstallState::Ok ? Screen::Ready : Screen::Install});
    }

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new world for each row, so no status, log line or screen carries over from the row
        // before.
        const auto world = row.local ? localWorld() : cloudWorld();
        auto actions = std::make_shared<ScriptedSetupActions>();
        row.arrange(*actions);
        // A run that does not end stops the whole test here, while the comparisons below let the
        // remaining rows go on.
        ASSERT_TRUE(runToEnd(*world, actions));
        EXPECT_EQ(actions->calls(), row.calls);
        EXPECT_EQ(fieldsOf(*world), row.fields);
        EXPECT_EQ(logLines(*world), row.log);
        EXPECT_EQ(world->core().screen(), row.screen);
        EXPECT_FALSE(world->core().isRunning());
        EXPECT_EQ(world->install.statusHomebrew(), QStringLiteral("PENDING")) << "the run leaves Homebrew's status alone";
        // Checked for each row, so the failing paths are covered as well as the successful one.
        EXPECT_FALSE(world->core().logs().contains(cloudKey));
    }
}

TEST_F(GuidedSetup, HomebrewIsNeededForAnOldNodeOrAMissingLMStudio)
{
    struct Case
    {
        const char *name;
        bool local;
        bool supportedNode;
        bool lmStudioInstalled;
        // The calls expected at the very start of the run; what follows them is checked by its
        // first entry alone.
        QStringList preflightCalls;
        QStringList preflight;
    };
    // With brew on the system the run checks its health and asks for neither Xcode nor an
    // installation, so two calls are enough.
    const QStringList present = {QStringLiteral("hasCommand brew"), QStringLiteral("doctor")};
    const QStringList presentLines =
        linePair("SKIP", "Preflight - Xcode CLI Tools", QStringLiteral("Selected dependencies do not require Xcode CLI Tools"))
        + linePair("SKIP", "Preflight - Homebrew", QStringLiteral("Homebrew already installed"))
        + linePair("OK", "Preflight - Brew Doctor", QStringLiteral("doctor"));
    // The two flags after `local` are a supported Node and an installed LM Studio. Either one
    // missing where it is needed brings Homebrew in; the last case has both and expects no
    // preflight call at all.
    const Case cases[] = {
        {"an old Node", false, false, true, present, presentLines},
        {"local without LM Studio", true, true, false, present, presentLines},
        {"local with LM Studio and a supported Node", true, true, true, {}, skippedPreflight()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto world = c.local ? localWorld() : cloudWorld();
        auto actions = std::make_shared<ScriptedSetupActions>();
        actions->supportedNode = c.supportedNode;
        actions->lmStudioInstalled = c.lmStudioInstalled;
        // Set in the last case too, so the missing check for brew there comes from the rule and
        // not from an absent brew.
        actions->brewPresent = true;
        ASSERT_TRUE(runToEnd(*world, actions));
        const QStringList calls = actions->calls();
        EXPECT_EQ(calls.mid(0, c.preflightCalls.size()), c.preflightCalls);
        // The index is the length of the preflight, 2 or 0. This pins the first call after it: a
        // local run turns to LM Studio, a cloud run to Node.
        EXPECT_EQ(calls.value(c.preflightCalls.size()), c.local ? QStringLiteral("lmstudio") : QStringLiteral("node"));
        const QStringList lines = logLines(*world);
        const qsizetype summary = lines.indexOf(QStringLiteral("[SKIP] Preflight - Xcode CLI Tools"));
        // Three steps with a title and a message each make six lines.
        EXPECT_EQ(lines.mid(summary, 6), c.preflight);
    }
}

// Where the system has no Homebrew, nothing of it is checked, run or said, whatever Node and LM
// Studio there are: Node comes from the Node step, and a missing LM Studio stops at its own step.
TEST_F(GuidedSetup, WithoutHomebrewOnTheSystemThereIsNoPreflight)
{
    struct Case
    {
        const char *name;
        bool local;
        bool supportedNode;
        bool lmStudioInstalled;
        // With no preflight, the run's first call already belongs to a real step. Local runs start
        // with LM Studio even when Node is missing too.
        QString firstCall;
    };
    const Case cases[] = {
        {"cloud without a supported Node", false, false, true, QStringLiteral("node")},
        {"local without LM Studio", true, true, false, QStringLiteral("lmstudio")},
        {"local without either", true, false, false, QStringLiteral("lmstudio")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto world = c.local ? localWorld() : cloudWorld();
        auto actions = std::make_shared<ScriptedSetupActions>();
        // Switches the whole preflight off, whatever the two flags below would otherwise ask for.
        actions->homebrewSystem = false;
        actions->supportedNode = c.supportedNode;
        actions->lmStudioInstalled = c.lmStudioInstalled;
        ASSERT_TRUE(runToEnd(*world, actions));
        const QStringList calls = actions->calls();
        EXPECT_EQ(calls.value(0), c.firstCall);
        for (const char *macOnly : {"hasCommand brew", "xcode", "homebrew", "doctor"})
            EXPECT_FALSE(calls.contains(QLatin1String(macOnly))) << macOnly;
        // Reaching the last step shows that the calls above are absent because they are not made,
        // and not because the run stopped early.
        EXPECT_TRUE(calls.contains(QStringLiteral("verify")));
        const QString log = world->core().logs();
        for (const char *word : {"Preflight", "Homebrew", "Xcode", "Brew"})
            EXPECT_FALSE(log.contains(QLatin1String(word))) << word << "\n" << log.toStdString();
        // The pattern takes titles such as "[OK] Step 1 - Node" and passes over "[OK] LM Studio",
        // which a local run logs before its summary.
        EXPECT_EQ(logLines(*world).filter(QRegularExpression(QStringLiteral("^\\[\\w+\\] Step"))).value(0),
                  QStringLiteral("[OK] Step 1 - Node"))
            << "the summary starts with Node";
        EXPECT_EQ(world->core().screen(), Screen::Ready);
    }
}

TEST_F(GuidedSetup, CloudRunHandsTheCapturedValuesToTheWriters)
{
    const auto world = cloudWorld();
    auto actions = std::make_shared<ScriptedSetupActions>();
    // Puts the key into a step's message, as a tool might when it echoes its input, to see what
    // the log does with it.
    actions->outcomes[QStringLiteral("verify")] = StepResult::fail(QStringLiteral("gateway said ") + cloudKey);
    ASSERT_TRUE(runToEnd(*world, actions));
    EXPECT_EQ(actions->argument(QStringLiteral("gateway")), QStringLiteral("gateway-token"));
    EXPECT_EQ(actions->argument(QStringLiteral("model")), QStringLiteral("openrouter/x/y"));
    // The key writer's arguments are recorded as provider and key with a space between them.
    EXPECT_EQ(actions->argument(QStringLiteral("key")), QStringLiteral("openrouter ") + cloudKey);
    EXPECT_FALSE(world->core().logs().contains(cloudKey)) << "a step message that echoes the key is masked";
    // Needed beside the check above: a dropped message would hide the key as well, and this shows
    // that the message arrives with the key replaced.
    EXPECT_TRUE(world->core().logs().contains(QStringLiteral("gateway said <redacted>")));
}

TEST_F(GuidedSetup, AGatewayWithoutATokenGetsAFreshOneEachRun)
{
    QStringList tokens;
    // Two separate worlds, so the second run cannot pick up the first one's token from the state.
    for (int run = 0; run < 2; ++run) {
        const auto world = localWorld();
        // The run creates a token when the state has none, so this is what the test depends on.
        ASSERT_TRUE(world->models().gatewayToken().isEmpty());
        auto actions = std::make_shared<ScriptedSetupActions>();
        ASSERT_TRUE(runToEnd(*world, actions));
        tokens.append(actions->argument(QStringLiteral("gateway")));
        EXPECT_FALSE(world->core().logs().contains(tokens.constLast())) << "the token is never logged";
    }
    for (const QString &token : tokens)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch()) << token.toStdString();
    // A fixed or repeated value would pass the pattern above. Two random values of 32 bytes do not
    // meet in practice.
    EXPECT_NE(tokens.constFirst(), tokens.constLast());
}

TEST_F(GuidedSetup, LocalRunWritesTheModelLMStudioLoaded)
{
    const auto world = localWorld();
    // The same entry that localWorld selects, copied so that it stays valid for the second run
    // below.
    const LocalModelCandidate candidate = world->localModels().localModelCatalog().constFirst();
    auto actions = std::make_shared<ScriptedSetupActions>();
    // The first two fields differ so that a mix-up shows: it is the second, "vendor/loaded", that
    // has to reach the configuration.
    actions->loadedModel = LoadedLMStudioModel{QStringLiteral("first-column"), QStringLiteral("vendor/loaded"), 32768};
    // Names the model differently from what LM Studio will report, so the change at the end of the
    // run can be seen.
    world->models().setSelectedChatModel(QStringLiteral("lmstudio/") + candidate.name); // chosen before the run
    ASSERT_TRUE(runToEnd(*world, actions));

    EXPECT_EQ(actions->argument(QStringLiteral("download")), candidate.query.trimmed());
    // Readiness is asked for with the provider identifier and a context of 32768, before the
    // loaded model is read.
    EXPECT_EQ(actions->argument(QStringLiteral("readiness")), candidate.providerId.trimmed() + QStringLiteral(" 32768"));
    EXPECT_EQ(actions->argument(QStringLiteral("model")), QStringLiteral("lmstudio/vendor/loaded"));
    EXPECT_EQ(actions->argument(QStringLiteral("key")), QStringLiteral("lmstudio lm-studio"))
        << "the tool refuses LM Studio without a key: the placeholder";
    EXPECT_EQ(fieldsOf(*world), (Fields{"OK", "OK", "OK", "OK", "OK", "OK", "OK"}));
    // A finished local run leaves the progress at its full value, even though the scripted
    // download reported no lines.
    EXPECT_EQ(world->core().downloadProgress(), 1.0);
    EXPECT_TRUE(world->core().logs().contains(QStringLiteral("[OK] Step 2d - Write API key")));
    EXPECT_EQ(world->core().screen(), Screen::Ready);
    EXPECT_EQ(world->models().selectedChatModel(), QStringLiteral("lmstudio/vendor/loaded")) << "the chat starts on it";

    // Without a loaded model the catalog's provider id is written.
    const auto again = localWorld();
    // Reports no loaded model by default, which leads to the fallback.
    auto unloaded = std::make_shared<ScriptedSetupActions>();
    ASSERT_TRUE(runToEnd(*again, unloaded));
    EXPECT_EQ(unloaded->argument(QStringLiteral("model")), QStringLiteral("lmstudio/") + candidate.providerId.trimmed());
}

TEST_F(GuidedSetup, AFreeTierKeyAndAnEmptyModelAreNeverWritten)
{
    const auto world = cloudWorld();
    world->models().setSelectedProvider(Provider::Anthropic);
    // This value passes the start checks, so the run begins, but the key step receives the
    // provider without it.
    world->models().setAnthropicApiKey(QStringLiteral("kimi-free"));
    auto actions = std::make_shared<ScriptedSetupActions>();
    ASSERT_TRUE(runToEnd(*world, actions));
    EXPECT_EQ(actions->argument(QStringLiteral("key")), QStringLiteral("anthropic")) << "handed over as an empty key";
    // The step is called, yet the summary has no line for it, neither OK nor SKIP.
    EXPECT_FALSE(world->core().logs().contains(QStringLiteral("Step 2d")));

    // "Custom / Multi" names neither a model nor a provider: neither writer is called.
    const auto custom = cloudWorld();
    // The OpenRouter model and key from cloudWorld are still set, so this also shows that they are
    // not used for another provider.
    custom->models().setSelectedProvider(Provider::Custom);
    auto customActions = std::make_shared<ScriptedSetupActions>();
    ASSERT_TRUE(runToEnd(*custom, customActions));
    EXPECT_FALSE(customActions->calls().contains(QStringLiteral("model")));
    EXPECT_FALSE(customActions->calls().contains(QStringLiteral("key")));
    EXPECT_TRUE(logLines(*custom).contains(QStringLiteral("  No model selected; the configured model was left unchanged.")));
    // Leaving the model and key alone is no failure: the run goes on and its final check succeeds.
    EXPECT_EQ(custom->install.statusOpenClawCheck(), QStringLiteral("OK"));
}

TEST_F(GuidedSetup, StartChecksNeverSetTheRunFlag)
{
    const auto world = cloudWorld();
    // An empty key breaks three rules at once, and each complaint gets its own line.
    world->models().setOpenRouterApiKey(QString());
    // Counts changes of the flag, so one that went up and straight down again would be caught,
    // which a look at the flag afterwards would miss.
    QSignalSpy running(&world->core(), &ApplicationCore::isRunningChanged);
    auto actions = std::make_shared<ScriptedSetupActions>();
    world->install.guidedSetupActions = actions;
    world->install.runOpenClawGuidedSetup();
    EXPECT_EQ(logLines(*world),
              (QStringList{QStringLiteral("Setup validation failed"), QStringLiteral("  ↳ Add API key for OpenRouter"),
                           QStringLiteral("  ↳ OpenRouter key should start with 'sk-or-'"),
                           QStringLiteral("  ↳ OpenRouter key seems too short")}));

    const auto local = localWorld();
    local->localModels().setSelectedModel(QStringLiteral("A model no catalog lists"));
    QSignalSpy localRunning(&local->core(), &ApplicationCore::isRunningChanged);
    // The same recorder serves both worlds, so the single check at the end covers both refused
    // starts.
    local->install.guidedSetupActions = actions;
    local->install.runOpenClawGuidedSetup();
    EXPECT_EQ(logLines(*local),
              (QStringList{QStringLiteral("Setup validation failed"),
                           QStringLiteral("  ↳ The selected local model has no verified LM Studio download or provider "
                                          "identifier.")}));
    // Gives a run started by mistake the time to show itself before the counts are read.
    settle();
    EXPECT_EQ(running.count() + localRunning.count(), 0);
    EXPECT_TRUE(actions->calls().isEmpty());
}

TEST_F(GuidedSetup, ASecondStartWhileRunningDoesNothing)
{
    const auto world = cloudWorld();
    auto actions = std::make_shared<ScriptedSetupActions>();
    // Starts at zero, so the Node step blocks until the test releases it. The lambda holds a share
    // of it, which keeps it alive as long as the run may need it.
    auto release = std::make_shared<std::binary_semaphore>(0);
    // Runs on the run's own thread. On the test's thread the acquire would block the very code
    // that has to release it.
    actions->beforeNode = [release] { release->acquire(); };
    world->install.guidedSetupActions = actions;
    world->install.runOpenClawGuidedSetup();
    ASSERT_TRUE(world->core().isRunning());
    // Taken while the run is held at Node, so a line added by the second start would stand out.
    const QString logBefore = world->core().logs();
    world->install.runOpenClawGuidedSetup();
    EXPECT_EQ(world->core().logs(), logBefore);
    // While it runs it says which step is under way and how far it is, for the screen the user is on.
    ASSERT_TRUE(waitUntil(
        [&world] { return world->install.guidedSetupStep() == QStringLiteral("Step 2 of 5: Installing Node..."); }))
        << world->install.guidedSetupStep().toStdString();
    // Step 2 of 5 is under way, which means one of five is done: 1 / 5 = 0.2.
    EXPECT_DOUBLE_EQ(world->install.guidedSetupStepShare(), 0.2);
    release->release();
    ASSERT_TRUE(waitUntil([&world] { return !world->core().isRunning(); }));
    // The decisive check: a second run would have called the Node step again.
    EXPECT_EQ(actions->calls().count(QStringLiteral("node")), 1);
    EXPECT_EQ(world->install.guidedSetupStep(), QString()) << "nothing is under way once it ended";
}

TEST_F(GuidedSetup, AControllerOfItsOwnWritesTheOtherFeaturesInTheRunsOrder)
{
    // What the run writes of other features, recorded with the fields and the screen it sits between.
    QStringList seen;
    // Each controller takes references to those built before it, so the order of these
    // declarations matters, and so does their destruction in reverse.
    ApplicationCore core(nullptr);
    LocalModelsController localModels(core, {});
    ModelsController models(core, localModels, {});
    models.setSelectedProvider(ModelsController::AIProvider::OpenRouter);
    models.setInferenceMode(ModelsController::InferenceMode::Cloud);
    models.setSelectedOpenRouterModel(QStringLiteral("openrouter/x/y"));
    models.setOpenRouterApiKey(cloudKey);
    models.setGatewayToken(QStringLiteral("gateway-token"));
    // Connected after the choices above, so the record holds what the run writes and not what the
    // test sets.
    QObject::connect(&models, &ModelsController::hasExistingOpenClawSetupChanged,
                     [&] { seen << (models.hasExistingOpenClawSetup() ? u"setup present"_s : u"no setup"_s); });
    QObject::connect(&models, &ModelsController::selectedChatModelChanged,
                     [&] { seen << u"chat model "_s + models.selectedChatModel(); });
    InstallController::Dependencies dependencies;
    // Recorded in the same list as the signals, which places the read between them.
    dependencies.loadTokenFromConfig = [&seen] { seen << u"token read"_s; };
    UpdatesController updates(core, models, {});
    InstallController install(core, models, localModels, updates, dependencies);
    // Answers with empty versions, so the look at the installed versions after the run starts no
    // tools.
    install.installedVersionsProbe = [] { return InstallController::InstalledVersions{}; };
    QObject::connect(&install, &InstallController::statusNodeChanged, [&] { seen << u"node "_s + install.statusNode(); });
    QObject::connect(&install, &InstallController::statusServiceChanged,
                     [&] { seen << u"service "_s + install.statusService(); });
    QObject::connect(&core, &ApplicationCore::screenChanged, [&] { seen << u"screen"_s; });

    auto actions = std::make_shared<ScriptedSetupActions>();
    install.guidedSetupActions = actions;
    install.runOpenClawGuidedSetup();
    ASSERT_TRUE(waitUntil([&core] { return !core.isRunning(); }));
    // The last entry is written after the run flag has dropped, so ending the wait there would
    // lose it.
    settle();
    // Last, the versions read again after the run: the updates rewrite the chat model's identifier
    // for the installed OpenClaw (here the same).
    EXPECT_EQ(seen, (QStringList{u"setup present"_s, u"node OK"_s, u"token read"_s, u"service OK"_s,
                                 u"chat model openrouter/x/y"_s, u"screen"_s, u"chat model openrouter/x/y"_s}));
    EXPECT_EQ(core.screen(), Screen::Ready);
    EXPECT_EQ(actions->argument(QStringLiteral("gateway")), QStringLiteral("gateway-token"));
    EXPECT_EQ(actions->argument(QStringLiteral("key")), QStringLiteral("openrouter ") + cloudKey);

    // A run whose controller is gone before it ends writes nothing of another feature.
    models.setHasExistingOpenClawSetup(false);
    // Brings the shared state back to its start, so that anything the second run wrote would be a
    // change and send a signal. The resets are recorded themselves, hence the clear afterwards.
    models.setSelectedChatModel(QString());
    seen.clear();
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto held = std::make_shared<ScriptedSetupActions>();
    held->beforeNode = [release] { release->acquire(); };
    // A second controller on the same neighbours, whose signals are still connected, with the same
    // token callback, so a late write by its run would land in the list.
    auto gone = std::make_unique<InstallController>(core, models, localModels, updates, dependencies);
    gone->guidedSetupActions = held;
    gone->runOpenClawGuidedSetup();
    // Destroyed while its run is held at the Node step, and released only afterwards, so
    // everything the run does from there on happens without a controller. The scripted actions are
    // shared and stay alive.
    gone.reset();
    release->release();
    settle();
    // Gives the empty list below its meaning: the run reached its last step and still wrote
    // nothing, instead of being cut short.
    EXPECT_TRUE(held->calls().contains(QStringLiteral("verify"))) << "the run itself went on to its end";
    EXPECT_EQ(seen, QStringList());
}

// A run that stops at a failed step says under the steps which one and why, in its own words and
// not only in the logs; the download line stops with the download, and a new run forgets both.
TEST_F(GuidedSetup, AFailedStepSaysWhyAndTheDownloadLineStops)
{
    // Two lines, to show which part becomes the reason: the screen gets the last one, "Error: LM
    // Studio was not found on this computer", and not "Resolving".
    const StepResult fail = StepResult::fail(QStringLiteral("Resolving\nError: LM Studio was not found on this computer"));
    const struct
    {
        const char *name;
        bool local;
        std::function<void(ScriptedSetupActions &)> arrange;
        // The step as the screen names it. These names are coarser than the log's: a failed agent
        // step appears as "Gateway + config", a failed readiness check as "Model".
        const char *step;
        const char *reason;
        // Empty where nothing was downloaded, "stopped" when the download failed, "finished" when
        // it succeeded even if a later step then fails.
        const char *download;
    } rows[] = {
        {"LM Studio", true, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("lmstudio")] = fail; }, "LM Studio",
         "Error: LM Studio was not found on this computer", ""},
        {"download", true,
         [&](ScriptedSetupActions &a) {
             a.downloadLines = {QStringLiteral("Downloading model-q4.gguf 45%")};
             // The progress on the first line is left out of the reason, which is "cannot reach
             // the hub".
             a.outcomes[QStringLiteral("download")] = StepResult::fail(QStringLiteral("45%\ncannot reach the hub"));
         },
         "Model", "cannot reach the hub", "stopped"},
        {"readiness", true,
         [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("readiness")] = fail; }, "Model",
         "Error: LM Studio was not found on this computer", "finished"},
        {"Node", false, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("node")] = fail; }, "Node",
         "Error: LM Studio was not found on this computer", ""},
        {"Node and the tool", false,
         [&](ScriptedSetupActions &a) {
             // Two failures in one run: the single failed step is Node, the earlier of the two,
             // while the full list holds both with their own reasons and has OpenClaw ahead of
             // Node.
             a.outcomes[QStringLiteral("node")] = fail;
             a.outcomes[QStringLiteral("cli")] = StepResult::fail(QStringLiteral("npm error network request failed"));
         },
         "Node", "Error: LM Studio was not found on this computer", ""},
        {"configuration", false, [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("agent")] = fail; },
         "Gateway + config", "Error: LM Studio was not found on this computer", ""},
        {"final check", false,
         [&](ScriptedSetupActions &a) { a.outcomes[QStringLiteral("verify")] = StepResult::fail(QStringLiteral("no answer")); },
         "Final check", "no answer", ""},
        {"none", false, [](ScriptedSetupActions &) {}, "", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto world = row.local ? localWorld() : cloudWorld();
        // What an earlier run left is gone once this one begins.
        world->install.noteFailedStep(QStringLiteral("OpenClaw"), QStringLiteral("an earlier run"));
        // A leftover that the cloud rows would still show if the new run did not clear it, since
        // they download nothing.
        world->install.setModelDownload(QStringLiteral("stopped"));
        auto actions = std::make_shared<ScriptedSetupActions>();
        row.arrange(*actions);
        ASSERT_TRUE(runToEnd(*world, actions));
        // The row without a failure expects empty texts, which proves that the step and reason
        // noted above were forgotten and not merely replaced.
        EXPECT_EQ(world->install.failedStep(), QString::fromUtf8(row.step));
        EXPECT_EQ(world->install.failedStepReason(), QString::fromUtf8(row.reason));
        EXPECT_EQ(world->install.modelDownload(), QString::fromUtf8(row.download));
        // Each failed step keeps its own reason, the earlier run's none.
        if (QByteArrayView(row.name) == "Node and the tool")
            EXPECT_EQ(world->install.failedSteps(),
                      (QList<std::pair<QString, QString>>{
                          {QStringLiteral("OpenClaw"), QStringLiteral("npm error network request failed")},
                          {QStringLiteral("Node"), QStringLiteral("Error: LM Studio was not found on this computer")}}));
    }
}

} // namespace
