// Local setup and the advisor's select-or-download against a fake LM Studio, and the Models
// screen's apply actions, whose engine work runs against an installed gateway service with a fake
// Node.
#include "modelchoice/ModelChoiceNeighbours.h"
#include "modelchoice/ModelChoiceWorld.h"

#include "shell/StateObjectFixture.h"

#include "engine/FakeLMStudio.h"
#include "engine/RepairRuntimeFixture.h"
#include "platform/HostSystem.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QFile>

namespace {

using Mode = ModelsController::InferenceMode;
using Source = ModelsController::LocalModelSetupSource;

// A file that cannot be opened gives empty bytes and no failure here, so a wrong fixture name
// reaches the fake as an empty reply and shows only in the checks that depend on it.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts from the first built-in candidate, so every field not set below keeps that candidate's
// value. The fit is put in by hand and so does not depend on the machine that runs the test.
LocalModelsController::LocalModelRecommendation recommendation(const QString &name, const QString &query,
                                                            const QString &providerId, LocalModelFit fit)
{
    LocalModelsController::LocalModelRecommendation advice;
    advice.model = LocalModelCandidate::builtIn().first();
    advice.model.name = name;
    advice.model.query = query;
    advice.model.providerId = providerId;
    advice.match.fit = fit;
    return advice;
}

} // namespace

// The model choice alone, with what it tells the chat and the developer workspace recorded; the
// test of what the asking conversation shows builds the whole application.
class LocalModelSetupState : public StateObjectFixture
{
protected:
    // The answer to "ls" stands before a test body runs. A test that needs another listing puts
    // its own in front with replyFirst, as the failure test below does with an empty one.
    LocalModelSetupState()
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    }
    // Built on request and not in the constructor, so that a test can first give the fake its
    // answers. The table's callbacks point into the neighbours member, which outlives a world held
    // by a local of the test body.
    std::unique_ptr<ModelChoiceWorld> makeWorld() { return std::make_unique<ModelChoiceWorld>(neighbours.table()); }

    FakeLMStudio lmStudio;
    ModelChoiceNeighbours neighbours;
};

// Three ways a setup request ends before a run starts: no usable identifier, a model that is
// already ready, and a setup already under way. The checks follow each call directly, so the
// answers have to be published before the call returns.
TEST_F(LocalModelSetupState, RefusalsAlreadyReadyAndBusy)
{
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    // An empty identifier and two that carry a cloud provider's prefix name no LM Studio model, so
    // they end in the same status.
    for (const QString &id : {QString(), QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("openai-codex/gpt-5.4")}) {
        world->models.autoSetupLocalLMStudioModel(id, Source::Chat);
        EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("No local model selected"));
    }
    // A catalog's name for people is no key: refused at once with what to do, and nothing runs.
    world->models.autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/Qwen 3.5 9B Q4_K_M"), Source::Developer);
    EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("The local model identifier is invalid and was not executed"));
    EXPECT_EQ(neighbours.chatStatus, QStringLiteral("Needs setup"));
    EXPECT_FALSE(world->localModels.localLMStudioSetupInProgress());
    // One message in all: the three refusals above were asked by the chat and left nothing in the
    // developer's conversation. The assertion also guards first(), which must not be called on an
    // empty list.
    ASSERT_EQ(neighbours.developerMessages.size(), 1);
    EXPECT_EQ(neighbours.developerMessages.first().role, QStringLiteral("error"));
    EXPECT_EQ(neighbours.developerMessages.first().text,
              QStringLiteral("Local setup failed for Developer: The local model identifier is invalid and was not executed. "
                             "Choose a model in the model picker, then send again."));
    // The refusals came before any command line was built: the fake lms was not started once.
    EXPECT_TRUE(lmStudio.lms().calls().isEmpty());

    // Both sides are made to agree: the key LM Studio has active, and the configured model, which
    // is the same key behind the "lmstudio/" prefix.
    world->localModels.setActiveLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    world->core.setCurrentModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    world->localModels.setLocalLMStudioSetupLog(QStringLiteral("earlier"));
    // Here the key comes bare, while other calls pass it with "lmstudio/" in front; both forms are
    // accepted, and the chat model below is stored with the prefix.
    world->models.autoSetupLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"), Source::Chat);
    EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("LM Studio already ready with qwen/qwen3-4b"));
    EXPECT_EQ(neighbours.chatStatus, QStringLiteral("Ready"));
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("lmstudio/qwen/qwen3-4b"));
    // The log is only a marker: a run that started would replace it with its own first line, so
    // finding "earlier" shows that none did.
    EXPECT_EQ(world->localModels.localLMStudioSetupLog(), QStringLiteral("earlier"));
    EXPECT_FALSE(world->localModels.localLMStudioSetupInProgress());

    // The flag set by hand stands for a running setup. The next request names another model, and
    // it changes the two status texts but neither the log nor the flag.
    world->localModels.setLocalLMStudioSetupInProgress(true);
    world->models.autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/google/gemma-4-e2b"), Source::Chat);
    EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("LM Studio setup already running..."));
    EXPECT_EQ(neighbours.chatStatus, QStringLiteral("Setting up local model..."));
    EXPECT_EQ(world->localModels.localLMStudioSetupLog(), QStringLiteral("earlier"));
    settle();
}

// A run carries the request ID it was started with, and its results count only while the
// controller still holds that ID. The ID is exchanged right after the start, so everything the old
// run brings back has to be dropped.
TEST_F(LocalModelSetupState, ASupersededRunAppliesNothing)
{
    // The listing names the model while the load is refused with 404, so the old run receives
    // answers that would leave a trace if they were applied.
    lmStudio.answerModels({200, R"({"data": [{"id": "qwen/qwen3-4b"}]})"});
    lmStudio.answerLoads({{404, R"({"error": {"message": "no such model"}})"}});
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->models.autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/qwen/qwen3-4b"), Source::Chat);
    // Read before the event loop turns, so this flag, the first log line and the status are what
    // the call itself publishes. The same values are expected again at the end.
    EXPECT_TRUE(world->localModels.localLMStudioSetupInProgress());
    EXPECT_EQ(world->localModels.localLMStudioSetupLog(), QStringLiteral("• Setting up qwen/qwen3-4b for OpenClaw Chat"));
    EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("Setting up qwen/qwen3-4b for OpenClaw Chat..."));
    world->models.localLMStudioSetupRequestID = QUuid::createUuid(); // another run took over
    // Counted after the start, so that only posts made by the superseded run's later steps would
    // change the number.
    const qsizetype messages = neighbours.chatPosts();
    settle();
    // The first settle lets queued work begin, waitForDone blocks until the pool's workers have
    // finished, and the second settle delivers what they queued for this thread. Without the last
    // step the checks below could pass merely because no result had arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    // Still true, because the flag now belongs to the run that took over; clearing it here would
    // report that run as finished.
    EXPECT_TRUE(world->localModels.localLMStudioSetupInProgress());
    EXPECT_EQ(world->localModels.localLMStudioSetupStatus(), QStringLiteral("Setting up qwen/qwen3-4b for OpenClaw Chat..."));
    EXPECT_EQ(world->localModels.localLMStudioSetupLog(), QStringLiteral("• Setting up qwen/qwen3-4b for OpenClaw Chat"));
    EXPECT_EQ(neighbours.chatPosts(), messages);
}

// Runs in the whole application, since the point is which real conversation receives the message.
// Each pass builds a fresh state, so the developer's list holds exactly one message and the chat's
// last one comes from this run.
TEST_F(LocalModelSetupState, FailureGoesToTheAskingConversation)
{
    // Goes in front of the fixture's listing: LM Studio now has no models, so the requested one
    // cannot be set up.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = "You have 0 models\n"});
    for (const Source source : {Source::Developer, Source::Chat}) {
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->models()->autoSetupLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"), source);
        // The work goes on after the call returns, and the flag falls when the run ends. The
        // status and the messages are read only after that.
        ASSERT_TRUE(waitUntil([&state] { return !state->localModels()->localLMStudioSetupInProgress(); }));
        // The chat's status line changes for both sources, also when the developer workspace
        // asked; only the message goes to one place.
        EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Needs setup"));
        // The log's first line starts with a bullet but has no line break before it, so a break
        // followed by a bullet proves that at least a second step was logged.
        EXPECT_TRUE(state->localModels()->localLMStudioSetupLog().contains(QStringLiteral("\n• ")));
        // Built from the status the controller shows, so the message and the status must carry the
        // same reason, whatever its wording. For the developer it reads "Local setup failed for
        // Developer: " and then that status.
        const QString expected = QStringLiteral("Local setup failed for ")
                                 + (source == Source::Developer ? QStringLiteral("Developer") : QStringLiteral("OpenClaw Chat"))
                                 + QStringLiteral(": ") + state->localModels()->localLMStudioSetupStatus();
        if (source == Source::Developer) {
            ASSERT_EQ(state->developer()->developerChatMessages().size(), 1);
            const ChatMessage message = state->developer()->developerChatMessages().first();
            EXPECT_EQ(message.role, QStringLiteral("error"));
            EXPECT_EQ(message.text, expected);
            // The sender is a fixed name and not the model that was being set up, and the message
            // carries no metadata.
            EXPECT_EQ(message.modelName, QStringLiteral("Quillmere"));
            EXPECT_FALSE(message.metadata);
        } else {
            // The chat shows the same text in the role of the assistant, where the developer
            // workspace marks it as an error. Only the last message is read, as the chat may hold
            // others before it.
            EXPECT_EQ(state->chat()->chatMessages().last().text, expected);
            EXPECT_EQ(state->chat()->chatMessages().last().role, QStringLiteral("assistant"));
        }
        settle();
    }
}

// One world passes through all outcomes in turn: selected, refused, ignored while busy, downloaded
// and failed. What one block leaves behind is the next one's starting point, so the list of
// installed models and the busy flag are reset between them.
TEST_F(LocalModelSetupState, SelectOrDownload)
{
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    // The installed key equals the recommendation's provider ID, not its query. The fit is
    // TooLarge on purpose: it shows that the check for an installed model comes before the check
    // of the fit.
    world->localModels.setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b")});
    // Installed: selected whatever its fit.
    world->models.selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Qwen Big"), QStringLiteral("qwen3-4b@q4_k_m"), QStringLiteral("qwen/qwen3-4b"), LocalModelFit::TooLarge));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Selected Qwen Big. Click Apply selected model to activate it."));
    EXPECT_EQ(world->models.inferenceMode(), Mode::Local);
    settle();

    // Not installed and not fitting: refused before anything runs.
    const struct
    {
        // The same fit appears with two systems because the wording follows the host: "this Mac"
        // on macOS, "this computer" on Linux.
        LocalModelFit fit;
        platform::HostSystem system;
        const char *status;
    } refusals[] = {
        {LocalModelFit::TooLarge, platform::HostSystem::MacOS,
         "This model is too large for this Mac. Choose a model marked Fits or Great fit."},
        {LocalModelFit::TooLarge, platform::HostSystem::Linux,
         "This model is too large for this computer. Choose a model marked Fits or Great fit."},
        {LocalModelFit::Unsupported, platform::HostSystem::MacOS,
         "LM Studio currently requires Apple Silicon on macOS. Use Cloud or OAuth on this Mac."},
    };
    for (const auto &refusal : refusals) {
        // The override holds for the whole process, so each row sets its own system before asking.
        platform::setHostSystemOverride(refusal.system);
        world->models.selectOrDownloadLocalModel(
            recommendation(QStringLiteral("Giant"), QStringLiteral("giant-70b@q4_k_m"), QStringLiteral("acme/giant-70b"), refusal.fit));
        EXPECT_EQ(world->models.modelsApplyStatus(), QString::fromUtf8(refusal.status));
        // Read directly after the call: a refused model never gets as far as raising the busy
        // flag.
        EXPECT_FALSE(world->models.modelsApplyInProgress());
    }
    // Takes the override away again. Otherwise the last row's macOS would stay in force for the
    // downloads below and for later tests in this process.
    platform::setHostSystemOverride(std::nullopt);

    // Busy: silently ignored.
    world->models.setModelsApplyInProgress(true);
    // A marker text: any answer would overwrite it. The model asked for next has a Great fit, so
    // only the busy flag can hold it back.
    world->models.setModelsApplyStatus(QStringLiteral("busy"));
    world->models.selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Small"), QStringLiteral("small-1b@q4_k_m"), QStringLiteral("acme/small-1b"), LocalModelFit::Great));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("busy"));
    // The flag was raised by hand and no run will lower it, so the next request would be ignored
    // too if it stayed set.
    world->models.setModelsApplyInProgress(false);

    // Already downloaded (SKIP) counts as downloaded; the key LM Studio lists is selected.
    world->localModels.setLocalLMStudioModels({});
    // With the list of installed models emptied, this request has to take the download path. Its
    // provider ID is "gemma-4-e2b", while the key selected below is "google/gemma-4-e2b": the
    // selection comes from LM Studio's own listing.
    world->models.selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Gemma Small"), QStringLiteral("gemma-4-e2b@q4_k_m"), QStringLiteral("gemma-4-e2b"), LocalModelFit::Good));
    ASSERT_TRUE(waitUntil([&world] { return world->models.modelsApplyStatus().startsWith(QLatin1String("Downloaded")); }));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Downloaded Gemma Small. Click Apply selected model to activate it."));
    EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    // The name for people is kept beside the key: selectedModel holds "Gemma Small" while the LM
    // Studio selection holds the key.
    EXPECT_EQ(world->localModels.selectedModel(), QStringLiteral("Gemma Small"));
    settle();

    // A failed download shows the engine's words.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("get")}}, {.output = "Download refused\n", .exitCode = 1});
    world->models.selectOrDownloadLocalModel(
        recommendation(QStringLiteral("New"), QStringLiteral("new-1b@q4_k_m"), QStringLiteral("acme/new-1b"), LocalModelFit::Good));
    // Waits for the flag and not for a text, so that an unexpected status fails the comparison
    // below and not the wait.
    ASSERT_TRUE(waitUntil([&world] { return !world->models.modelsApplyInProgress(); }));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Download refused"));
    settle();
}

// LM Studio serves another model: the listings that answer after "Use" or a finished download
// keep the model the user chose, which "Apply selected model" then sets up.
TEST_F(LocalModelSetupState, TheChoiceOutlivesTheListingsThatFollowIt)
{
    // The loaded model is deliberately not the one chosen below, so a listing that overwrote the
    // choice would be noticed.
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("32768"));
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    // Both keys are installed, which sends the first request down the path that selects without a
    // download.
    world->localModels.setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b"), QStringLiteral("google/gemma-4-e2b")});
    const auto gemma = recommendation(QStringLiteral("Gemma Small"), QStringLiteral("gemma-4-e2b@q4_k_m"),
                                      QStringLiteral("google/gemma-4-e2b"), LocalModelFit::Good);

    // "Use" on an installed model; each settle lets a listing answer, and the one it started.
    world->models.selectOrDownloadLocalModel(gemma);
    // The choice is in place as soon as the call returns, before any listing has answered.
    EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    settle();
    settle();
    // Guards the check that follows: the active model can only have come from a listing. Had none
    // been read, the choice would have survived without being put to the test.
    EXPECT_EQ(world->localModels.activeLocalLMStudioModel(), QStringLiteral("qwen/qwen3-4b")) << "the listing was read";
    EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Selected Gemma Small. Click Apply selected model to activate it."));

    // A download (already there, so SKIP) of a model LM Studio did not list before.
    world->localModels.setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b")});
    // Put back to the other model, so that finding Gemma selected at the end can only be the work
    // of the download.
    world->localModels.setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    world->models.selectOrDownloadLocalModel(gemma);
    ASSERT_TRUE(waitUntil([&world] { return world->models.modelsApplyStatus().startsWith(QLatin1String("Downloaded")); }));
    settle();
    settle();
    EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Downloaded Gemma Small. Click Apply selected model to activate it."));
}

// The model choice alone, but for the control centre's change, which is read back through it.
class ModelsApplyState : public StateObjectFixture
{
protected:
    // Prepares an apply that succeeds: a healthy gateway, a valid configuration and a restart that
    // answers. A test that wants a failure puts its own reply in front. The written configuration
    // names openrouter/openai/gpt-5.4, the model a failed change has to come back to.
    ModelsApplyState()
    {
        runtime.statusAnswers(fixture(QStringLiteral("model-change/gateway-status-healthy.json")));
        runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                                {.output = fixture(QStringLiteral("model-change/config-valid.json"))});
        runtime.node.replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("restart")}}, {.output = "Restarted"});
        runtime.home.write(QStringLiteral(".openclaw/openclaw.json"),
                           R"({"agents": {"list": [{"id": "main", "default": true}], "defaults": {"model": "openrouter/openai/gpt-5.4"}}})");
    }
    std::unique_ptr<ModelChoiceWorld> makeWorld() { return std::make_unique<ModelChoiceWorld>(neighbours.table()); }
    // Call it only after the apply has raised its flag, or it returns at once. On a timeout
    // ASSERT_TRUE leaves this helper alone, and the calling test goes on to its own checks.
    void waitForApply(ModelsController &models)
    {
        ASSERT_TRUE(waitUntil([&models] { return !models.modelsApplyInProgress(); }, 60000));
        settle();
    }
    RepairRuntime runtime;
    ModelChoiceNeighbours neighbours;
};

// The local refusals are answered within the call. The sign-in refusal first has to ask OpenClaw,
// so that one is waited for.
TEST_F(ModelsApplyState, RefusalsChangeNothing)
{
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->models.setInferenceMode(Mode::Local);
    world->localModels.setSelectedLocalLMStudioModel(QString());
    world->models.applyModelsTabSelection();
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Select a local LM Studio model first."));
    // "Use everywhere" stops at the same refusal.
    world->models.setSelectedChatModel(QStringLiteral("openrouter/a/b"));
    // The chat model is a cloud one, yet in Local mode the missing local model decides. The
    // current model stays "Unknown", so nothing was put in place before the refusal.
    world->models.useSelectedModelEverywhere();
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Select a local LM Studio model first."));
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("Unknown"));
    EXPECT_FALSE(world->models.modelsApplyInProgress());

    world->models.setInferenceMode(Mode::Cloud);
    // Leaves no cloud model to choose: an empty list, a chat model that is only a prefix, and no
    // selection.
    world->models.setOpenRouterModelsLive({});
    world->models.setSelectedChatModel(QStringLiteral("openrouter/"));
    world->models.setSelectedOpenRouterModel(QString());
    // OpenClaw reports no signed-in provider, which is what turns the apply below into a request
    // to log in.
    runtime.node.replyFirst({.arguments = {QStringLiteral("models"), QStringLiteral("status")}}, {.output = R"({"auth": {"providers": []}})"});
    world->models.setInferenceMode(Mode::OAuth);
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    world->models.applyModelsTabSelection();
    waitForApply(world->models);
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("OAuth login required"));
    EXPECT_TRUE(world->models.showOAuthSetupAssistant());
    EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("OAuth login required before applying this model."));
    EXPECT_EQ(world->models.selectedProvider(), ModelsController::AIProvider::OpenAI);
}

TEST_F(ModelsApplyState, AFailedCloudApplyKeepsWhatIsConfigured)
{
    // Replaces the constructor's valid answer. The issue's message contains a made-up token, so
    // the test can also follow whether it reaches the screen.
    runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                            {.output = R"({"valid": false, "issues": [{"message": "token=sk-or-v1-madeupmadeupmadeupmadeup"}]})",
                             .exitCode = 1});
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->core.setCurrentModel(QStringLiteral("openrouter/openai/gpt-5.4"));
    // Starts from another provider, so that the change to OpenRouter below is visibly the work of
    // the call.
    world->models.setSelectedProvider(ModelsController::AIProvider::Anthropic);
    world->models.setOpenRouterModelsLive({{QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("GLM")}});
    world->models.setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    world->models.useSelectedModelEverywhere();
    // These three values are read before the engine has answered: the new model is shown at once
    // and taken back later if the apply fails.
    EXPECT_EQ(world->models.selectedProvider(), ModelsController::AIProvider::OpenRouter);
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Applying model everywhere: openrouter/z-ai/glm-5.3-flash"));
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    waitForApply(world->models);
    EXPECT_TRUE(world->models.modelsApplyStatus().startsWith(QLatin1String("[FAIL] "))) << world->models.modelsApplyStatus().toStdString();
    // Searching for a fragment of the token also catches one that was shown only in part.
    EXPECT_FALSE(world->models.modelsApplyStatus().contains(QLatin1String("madeup")));
    // Both the current and the chat model return to openrouter/openai/gpt-5.4, which is also what
    // the configuration in the temporary home still names.
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
}

TEST_F(ModelsApplyState, CloudApplyAndTheControlCentresChange)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->models()->setOpenRouterModelsLive({{QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("GLM")}});
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    state->models()->applyModelsTabSelection();
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Applying openrouter/z-ai/glm-5.3-flash..."));
    waitForApply(*state->models());
    // Only the beginning is compared, since the engine may add more after the model's name.
    EXPECT_TRUE(state->models()->modelsApplyStatus().startsWith(QLatin1String("[OK] Model set to openrouter/z-ai/glm-5.3-flash")))
        << state->models()->modelsApplyStatus().toStdString();
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));

    // The second change goes back to the model the home started with. It differs from the one just
    // applied, so a value left over from the first change cannot satisfy the wait below.
    state->home()->setSelectedControlModel(QStringLiteral("openrouter/openai/gpt-5.4"));
    state->models()->applyModelChange();
    EXPECT_EQ(state->core()->controlCenterLogs(), QStringLiteral("Changing model to openrouter/openai/gpt-5.4...\n"));
    // Two waits, because the log reports success before the current model has necessarily been
    // read back from the configuration.
    ASSERT_TRUE(waitUntil([&state] { return state->core()->controlCenterLogs().contains(QLatin1String("[OK] ")); }, 60000));
    ASSERT_TRUE(waitUntil([&state] { return state->core()->currentModel() == QStringLiteral("openrouter/openai/gpt-5.4"); }, 60000));
    settle();
}

TEST_F(ModelsApplyState, LocalApplyTakesTheLoadedKeyAndUseEverywhereSetsTheChatAtOnce)
{
    // Declared before the world, so that the fake server is still there while the world is taken
    // down.
    FakeLMStudio lmStudio;
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    lmStudio.answerModels({200, R"({"data": [{"id": "qwen/qwen3-4b"}, {"id": "google/gemma-4-e2b"},
                                             {"id": "nvidia/nemotron-3-nano-4b"}]})"});
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->models.setInferenceMode(Mode::Local);
    // Not downloaded: the engine falls back to a model it has, which LM Studio then reports loaded.
    world->localModels.setSelectedLocalLMStudioModel(QStringLiteral("acme/giant-70b"));
    world->models.useSelectedModelEverywhere();
    // Use everywhere names the requested model at once, although it is not downloaded; the
    // engine's answer corrects this later.
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("lmstudio/acme/giant-70b"));
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("lmstudio/acme/giant-70b"));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Applying local model everywhere: acme/giant-70b"));
    waitForApply(world->models);
    EXPECT_TRUE(world->models.modelsApplyStatus().startsWith(QLatin1String("[OK] "))) << world->models.modelsApplyStatus().toStdString();
    EXPECT_FALSE(world->localModels.activeLocalLMStudioModel().isEmpty());
    // Which model the engine falls back to is left open: it must be some model, not the one asked
    // for, and the current model must name the same key.
    EXPECT_NE(world->localModels.activeLocalLMStudioModel(), QStringLiteral("acme/giant-70b"));
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("lmstudio/") + world->localModels.activeLocalLMStudioModel());
    EXPECT_EQ(world->models.selectedChatResponseMode(), ModelsController::ChatResponseMode::Local);
}

TEST_F(ModelsApplyState, UseEverywhereInSignInModeNamesTheSignInModelAtOnce)
{
    // Supplies the credential for the sign-in check through the environment and restores the
    // variable when the test ends.
    ScopedEnvironment key;
    key.set(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("made-up-openai-key-for-a-test"));
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    world->models.setInferenceMode(Mode::OAuth);
    // The sign-in preparation takes the first fallback model (in its 2026.8.1 spelling) as the chat model.
    world->models.useSelectedModelEverywhere();
    // The test never sets a chat model. This one comes from the preparation, in the "openai/"
    // spelling and not in "openai-codex/".
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("openai/gpt-5.5"));
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("openai/gpt-5.5"));
    EXPECT_EQ(world->models.modelsApplyStatus(), QStringLiteral("Applying model everywhere: openai/gpt-5.5"));
    EXPECT_EQ(world->models.selectedChatResponseMode(), ModelsController::ChatResponseMode::Cloud);
    waitForApply(world->models);
    // The finished apply confirms the name shown at the start, so here nothing is corrected
    // afterwards.
    EXPECT_TRUE(world->models.modelsApplyStatus().startsWith(QLatin1String("[OK] Model set to openai/gpt-5.5")))
        << world->models.modelsApplyStatus().toStdString();
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("openai/gpt-5.5"));
}
