// Local setup and the advisor's select-or-download against a fake LM Studio, and the Models
// screen's apply actions, whose engine work runs against an installed gateway service with a fake
// Node.
#include "StateObjectFixture.h"

#include "engine/FakeLMStudio.h"
#include "engine/RepairRuntimeFixture.h"
#include "platform/HostSystem.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QFile>

namespace {

using Mode = InstallerViewModel::InferenceMode;
using Source = ModelsController::LocalModelSetupSource;

// Reads a fixture file and returns an empty array if it cannot be opened. Unlike the catalog
// tests' reader it reports nothing itself, so a missing file shows up only through the checks that
// depend on its content.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds an advisor row for the select-or-download tests. It starts from a built-in candidate so
// that fields not set here hold real values. In the match only the fit is set; its own model and
// score keep their defaults, so tests should not rely on them.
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

class LocalModelSetupState : public StateObjectFixture
{
protected:
    // Gives the fake command line tool a listing with downloaded models before any state is made.
    // A test that needs another listing calls replyFirst again with the same arguments, and the
    // later reply wins, as the failure test below does with an empty listing.
    LocalModelSetupState()
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    }
    FakeLMStudio lmStudio;
};

TEST_F(LocalModelSetupState, RefusalsAlreadyReadyAndBusy)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    // An empty id and two ids of cloud providers: none names a local model, so all three end in
    // the same refusal, which differs from the one for a malformed local id further down.
    for (const QString &id : {QString(), QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("openai-codex/gpt-5.4")}) {
        state->models()->autoSetupLocalLMStudioModel(id, Source::Chat);
        EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("No local model selected"));
    }
    // A catalog's name for people is no key: refused at once with what to do, and nothing runs.
    state->models()->autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/Qwen 3.5 9B Q4_K_M"), Source::Developer);
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("The local model identifier is invalid and was not executed"));
    // The chat status is shared. It changes even though the request came from Developer, while the
    // error message itself goes to the Developer conversation.
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Needs setup"));
    EXPECT_FALSE(state->localModels()->localLMStudioSetupInProgress());
    // first() needs a non-empty list, hence the ASSERT. A count of exactly one also shows that the
    // three refusals asked for by Chat left nothing in the Developer conversation.
    ASSERT_EQ(state->developer()->developerChatMessages().size(), 1);
    EXPECT_EQ(state->developer()->developerChatMessages().first().role, QStringLiteral("error"));
    EXPECT_EQ(state->developer()->developerChatMessages().first().text,
              QStringLiteral("Local setup failed for Developer: The local model identifier is invalid and was not executed. "
                             "Choose a model in the model picker, then send again."));
    EXPECT_TRUE(lmStudio.lms().calls().isEmpty());

    // Setup is skipped when the requested model is both the active one in LM Studio and the
    // current model. The two are stored differently: the active key is bare, while the current
    // model carries the "lmstudio/" prefix.
    state->localModels()->setActiveLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    state->core()->setCurrentModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    // A marker text. A run that really starts writes its own first line to the log, so finding
    // "earlier" afterwards proves that none did.
    state->localModels()->setLocalLMStudioSetupLog(QStringLiteral("earlier"));
    state->models()->autoSetupLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"), Source::Chat);
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("LM Studio already ready with qwen/qwen3-4b"));
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Ready"));
    // The request used the bare key, but the chat selection must get the prefixed form.
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("lmstudio/qwen/qwen3-4b"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("earlier"));
    EXPECT_FALSE(state->localModels()->localLMStudioSetupInProgress());

    // The flag is raised by hand to stand for a run in progress. A request for a different model
    // is then turned away, and the log of the running setup must not be touched.
    state->localModels()->setLocalLMStudioSetupInProgress(true);
    state->models()->autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/google/gemma-4-e2b"), Source::Chat);
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("LM Studio setup already running..."));
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Setting up local model..."));
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("earlier"));
    settle();
}

TEST_F(LocalModelSetupState, ASupersededRunAppliesNothing)
{
    lmStudio.answerModels({200, R"({"data": [{"id": "qwen/qwen3-4b"}]})"});
    // The load is answered with 404, so the run cannot simply succeed. Whatever it reports at its
    // end has to be dropped, because by then it is no longer the current run.
    lmStudio.answerLoads({{404, R"({"error": {"message": "no such model"}})"}});
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->models()->autoSetupLocalLMStudioModel(QStringLiteral("lmstudio/qwen/qwen3-4b"), Source::Chat);
    EXPECT_TRUE(state->localModels()->localLMStudioSetupInProgress());
    // The flag, the first log line and the status are all set before the call returns. These are
    // the values that must still stand at the end of the test.
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("• Setting up qwen/qwen3-4b for OpenClaw Chat"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Setting up qwen/qwen3-4b for OpenClaw Chat..."));
    // The request id tells runs apart. Replacing it makes the run started above out of date while
    // its work is still going on.
    state->models()->localLMStudioSetupRequestID = QUuid::createUuid(); // another run took over
    // Counted after the start, so that only messages added by the outdated run would change the
    // number.
    const qsizetype messages = state->chat()->chatMessages().size();
    settle();
    // The background work has to finish and its result has to reach this thread before the checks
    // mean anything. Waiting for the pool does the first, and the settle after it lets the result
    // be delivered. Without them the checks would pass simply because nothing had happened yet.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    // The flag now belongs to the newer run, so the outdated one must not lower it.
    EXPECT_TRUE(state->localModels()->localLMStudioSetupInProgress());
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Setting up qwen/qwen3-4b for OpenClaw Chat..."));
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("• Setting up qwen/qwen3-4b for OpenClaw Chat"));
    EXPECT_EQ(state->chat()->chatMessages().size(), messages);
}

TEST_F(LocalModelSetupState, FailureGoesToTheAskingConversation)
{
    // Replaces the fixture's listing with an empty one, so there is no downloaded model to set up
    // or fall back to and the run fails.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = "You have 0 models\n"});
    for (const Source source : {Source::Developer, Source::Chat}) {
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->models()->autoSetupLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"), source);
        ASSERT_TRUE(waitUntil([&state] { return !state->localModels()->localLMStudioSetupInProgress(); }));
        EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Needs setup"));
        // The first log line starts with a bullet and has no line break before it. Finding a break
        // followed by a bullet therefore proves that at least one further step was appended.
        EXPECT_TRUE(state->localModels()->localLMStudioSetupLog().contains(QStringLiteral("\n• ")));
        // The expected message is put together from the status, so the conversation and the status
        // line must give the same reason, whatever its wording.
        const QString expected = QStringLiteral("Local setup failed for ")
                                 + (source == Source::Developer ? QStringLiteral("Developer") : QStringLiteral("OpenClaw Chat"))
                                 + QStringLiteral(": ") + state->localModels()->localLMStudioSetupStatus();
        if (source == Source::Developer) {
            // The two conversations differ in form. Developer gets exactly one message with the
            // role "error", whereas Chat gets the text as an "assistant" message, checked as the
            // last one because that conversation may hold others.
            ASSERT_EQ(state->developer()->developerChatMessages().size(), 1);
            const ChatMessage message = state->developer()->developerChatMessages().first();
            EXPECT_EQ(message.role, QStringLiteral("error"));
            EXPECT_EQ(message.text, expected);
            EXPECT_EQ(message.modelName, QStringLiteral("Quillmere"));
            EXPECT_FALSE(message.metadata);
        } else {
            EXPECT_EQ(state->chat()->chatMessages().last().text, expected);
            EXPECT_EQ(state->chat()->chatMessages().last().role, QStringLiteral("assistant"));
        }
        settle();
    }
}

TEST_F(LocalModelSetupState, SelectOrDownload)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    // The installed check goes by this list: the row's provider id is in it, so the model is
    // selected without a download and even TooLarge does not stop it.
    state->localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b")});
    // Installed: selected whatever its fit.
    state->models()->selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Qwen Big"), QStringLiteral("qwen3-4b@q4_k_m"), QStringLiteral("qwen/qwen3-4b"), LocalModelFit::TooLarge));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Selected Qwen Big. Click Apply selected model to activate it."));
    // Choosing a local model also switches the screen to local mode, so that the apply step which
    // the status asks for acts on this choice.
    EXPECT_EQ(state->models()->inferenceMode(), Mode::Local);
    settle();

    // Not installed and not fitting: refused before anything runs.
    const struct
    {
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
        platform::setHostSystemOverride(refusal.system);
        state->models()->selectOrDownloadLocalModel(
            recommendation(QStringLiteral("Giant"), QStringLiteral("giant-70b@q4_k_m"), QStringLiteral("acme/giant-70b"), refusal.fit));
        EXPECT_EQ(state->models()->modelsApplyStatus(), QString::fromUtf8(refusal.status));
        // A refusal must not leave the flag raised, because a raised flag makes later requests be
        // ignored.
        EXPECT_FALSE(state->models()->modelsApplyInProgress());
    }
    platform::setHostSystemOverride(std::nullopt);

    // Busy: silently ignored.
    state->models()->setModelsApplyInProgress(true);
    state->models()->setModelsApplyStatus(QStringLiteral("busy"));
    // The fit is Great, so only the raised flag can be what holds this request back.
    state->models()->selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Small"), QStringLiteral("small-1b@q4_k_m"), QStringLiteral("acme/small-1b"), LocalModelFit::Great));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("busy"));
    // Must be lowered again, or the download requests below would be ignored as well.
    state->models()->setModelsApplyInProgress(false);

    // Already downloaded (SKIP) counts as downloaded; the key LM Studio lists is selected.
    state->localModels()->setLocalLMStudioModels({});
    state->models()->selectOrDownloadLocalModel(
        recommendation(QStringLiteral("Gemma Small"), QStringLiteral("gemma-4-e2b@q4_k_m"), QStringLiteral("gemma-4-e2b"), LocalModelFit::Good));
    ASSERT_TRUE(waitUntil([&state] { return state->models()->modelsApplyStatus().startsWith(QLatin1String("Downloaded")); }));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Downloaded Gemma Small. Click Apply selected model to activate it."));
    EXPECT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    // Two selections are kept in step: the key used with LM Studio and the display name used by
    // the catalog.
    EXPECT_EQ(state->localModels()->selectedModel(), QStringLiteral("Gemma Small"));
    settle();

    // A failed download shows the engine's words.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("get")}}, {.output = "Download refused\n", .exitCode = 1});
    state->models()->selectOrDownloadLocalModel(
        recommendation(QStringLiteral("New"), QStringLiteral("new-1b@q4_k_m"), QStringLiteral("acme/new-1b"), LocalModelFit::Good));
    // Waits for the flag this time, since a failed download never produces the "Downloaded"
    // status. The line break at the end of the tool's output must be gone from the status.
    ASSERT_TRUE(waitUntil([&state] { return !state->models()->modelsApplyInProgress(); }));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Download refused"));
    settle();
}

// LM Studio serves another model: the listings that answer after "Use" or a finished download
// keep the model the user chose, which "Apply selected model" then sets up.
TEST_F(LocalModelSetupState, TheChoiceOutlivesTheListingsThatFollowIt)
{
    // The loaded model has to differ from the one chosen below. If they were the same, a listing
    // that overwrote the choice could not be noticed.
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("32768"));
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b"), QStringLiteral("google/gemma-4-e2b")});
    const auto gemma = recommendation(QStringLiteral("Gemma Small"), QStringLiteral("gemma-4-e2b@q4_k_m"),
                                      QStringLiteral("google/gemma-4-e2b"), LocalModelFit::Good);

    // "Use" on an installed model; each settle lets a listing answer, and the one it started.
    state->models()->selectOrDownloadLocalModel(gemma);
    EXPECT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    settle();
    settle();
    // Proves that a listing was really processed. Without this check the next one would also pass
    // if no listing had answered.
    EXPECT_EQ(state->localModels()->activeLocalLMStudioModel(), QStringLiteral("qwen/qwen3-4b")) << "the listing was read";
    EXPECT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Selected Gemma Small. Click Apply selected model to activate it."));

    // A download (already there, so SKIP) of a model LM Studio did not list before.
    state->localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-4b")});
    state->localModels()->setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    state->models()->selectOrDownloadLocalModel(gemma);
    ASSERT_TRUE(waitUntil([&state] { return state->models()->modelsApplyStatus().startsWith(QLatin1String("Downloaded")); }));
    settle();
    settle();
    EXPECT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e2b"));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Downloaded Gemma Small. Click Apply selected model to activate it."));
}

// Fixture for applying a model through the engine. It sets up a healthy gateway, a valid
// configuration and a restart that works, so a test only has to replace the one answer it wants to
// go wrong.
class ModelsApplyState : public StateObjectFixture
{
protected:
    ModelsApplyState()
    {
        runtime.statusAnswers(fixture(QStringLiteral("model-change/gateway-status-healthy.json")));
        runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                                {.output = fixture(QStringLiteral("model-change/config-valid.json"))});
        runtime.node.replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("restart")}}, {.output = "Restarted"});
        // The configuration on disk starts with openrouter/openai/gpt-5.4. This is the model a
        // failed apply has to return to.
        runtime.home.write(QStringLiteral(".openclaw/openclaw.json"),
                           R"({"agents": {"list": [{"id": "main", "default": true}], "defaults": {"model": "openrouter/openai/gpt-5.4"}}})");
    }
    // Waits for the apply to end, then lets follow-up work finish. On a timeout ASSERT_TRUE leaves
    // only this helper, without settling, and the calling test goes on to its own checks.
    void waitForApply(InstallerViewModel &state)
    {
        ASSERT_TRUE(waitUntil([&state] { return !state.models()->modelsApplyInProgress(); }, 60000));
        settle();
    }
    RepairRuntime runtime;
};

TEST_F(ModelsApplyState, RefusalsChangeNothing)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->models()->setInferenceMode(Mode::Local);
    state->localModels()->setSelectedLocalLMStudioModel(QString());
    state->models()->applyModelsTabSelection();
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Select a local LM Studio model first."));
    // "Use everywhere" stops at the same refusal.
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/a/b"));
    state->models()->useSelectedModelEverywhere();
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Select a local LM Studio model first."));
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("Unknown"));
    EXPECT_FALSE(state->models()->modelsApplyInProgress());

    state->models()->setInferenceMode(Mode::Cloud);
    // Clears the live list and both cloud selections, so that no usable cloud model is left over
    // when the mode changes to OAuth.
    state->models()->setOpenRouterModelsLive({});
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/"));
    state->models()->setSelectedOpenRouterModel(QString());
    // No signed-in providers are reported. Unlike the local refusals, this one is found only once
    // the apply is running, so the test has to wait for it.
    runtime.node.replyFirst({.arguments = {QStringLiteral("models"), QStringLiteral("status")}}, {.output = R"({"auth": {"providers": []}})"});
    state->models()->setInferenceMode(Mode::OAuth);
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    state->models()->applyModelsTabSelection();
    waitForApply(*state);
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("OAuth login required"));
    EXPECT_TRUE(state->models()->showOAuthSetupAssistant());
    EXPECT_EQ(state->models()->oauthSetupStatus(), QStringLiteral("OAuth login required before applying this model."));
    EXPECT_EQ(state->models()->selectedProvider(), InstallerViewModel::AIProvider::OpenAI);
}

TEST_F(ModelsApplyState, AFailedCloudApplyKeepsWhatIsConfigured)
{
    // Replaces the fixture's valid answer, so validation fails. The issue text carries a made-up
    // key to check that such a value does not reach the status line.
    runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                            {.output = R"({"valid": false, "issues": [{"message": "token=sk-or-v1-madeupmadeupmadeupmadeup"}]})",
                             .exitCode = 1});
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->core()->setCurrentModel(QStringLiteral("openrouter/openai/gpt-5.4"));
    // Starts with a provider that does not fit the model, so the switch to OpenRouter below can
    // only come from the model's own prefix or listing.
    state->models()->setSelectedProvider(InstallerViewModel::AIProvider::Anthropic);
    state->models()->setOpenRouterModelsLive({{QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("GLM")}});
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    state->models()->useSelectedModelEverywhere();
    EXPECT_EQ(state->models()->selectedProvider(), InstallerViewModel::AIProvider::OpenRouter);
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Applying model everywhere: openrouter/z-ai/glm-5.3-flash"));
    // The new model is shown at once, before the engine has validated anything. That is why a
    // failure has to put the old one back.
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    waitForApply(*state);
    EXPECT_TRUE(state->models()->modelsApplyStatus().startsWith(QLatin1String("[FAIL] "))) << state->models()->modelsApplyStatus().toStdString();
    // The made-up key repeats this fragment, so even a partly shortened key in the status would be
    // caught.
    EXPECT_FALSE(state->models()->modelsApplyStatus().contains(QLatin1String("madeup")));
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
    // The chat selection goes back to the configured model, not to the one picked before the call,
    // which was already z-ai/glm-5.3-flash.
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
}

TEST_F(ModelsApplyState, CloudApplyAndTheControlCentresChange)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->models()->setOpenRouterModelsLive({{QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("GLM")}});
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    state->models()->applyModelsTabSelection();
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Applying openrouter/z-ai/glm-5.3-flash..."));
    waitForApply(*state);
    // Only the start is compared, because the engine's report may go on after the model name.
    EXPECT_TRUE(state->models()->modelsApplyStatus().startsWith(QLatin1String("[OK] Model set to openrouter/z-ai/glm-5.3-flash")))
        << state->models()->modelsApplyStatus().toStdString();
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));

    // Goes back to the model the test's configuration began with, so after the first apply this is
    // a real change again. Its progress is written to the control centre log, not to the apply
    // status.
    state->home()->setSelectedControlModel(QStringLiteral("openrouter/openai/gpt-5.4"));
    state->models()->applyModelChange();
    EXPECT_EQ(state->core()->controlCenterLogs(), QStringLiteral("Changing model to openrouter/openai/gpt-5.4...\n"));
    ASSERT_TRUE(waitUntil([&state] { return state->core()->controlCenterLogs().contains(QLatin1String("[OK] ")); }, 60000));
    // The log line and the current model need not change at the same moment, so each gets its own
    // wait.
    ASSERT_TRUE(waitUntil([&state] { return state->core()->currentModel() == QStringLiteral("openrouter/openai/gpt-5.4"); }, 60000));
    settle();
}

TEST_F(ModelsApplyState, LocalApplyTakesTheLoadedKeyAndUseEverywhereSetsTheChatAtOnce)
{
    // This fixture has no LM Studio of its own. The fake is declared before the state, so it is
    // destroyed after it and is still there for work that the state has running.
    FakeLMStudio lmStudio;
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    lmStudio.answerModels({200, R"({"data": [{"id": "qwen/qwen3-4b"}, {"id": "google/gemma-4-e2b"},
                                             {"id": "nvidia/nemotron-3-nano-4b"}]})"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->models()->setInferenceMode(Mode::Local);
    // Not downloaded: the engine falls back to a model it has, which LM Studio then reports loaded.
    state->localModels()->setSelectedLocalLMStudioModel(QStringLiteral("acme/giant-70b"));
    state->models()->useSelectedModelEverywhere();
    // Before the engine has answered, the requested key is shown with its prefix, although that
    // model is not downloaded.
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("lmstudio/acme/giant-70b"));
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("lmstudio/acme/giant-70b"));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Applying local model everywhere: acme/giant-70b"));
    waitForApply(*state);
    EXPECT_TRUE(state->models()->modelsApplyStatus().startsWith(QLatin1String("[OK] "))) << state->models()->modelsApplyStatus().toStdString();
    EXPECT_FALSE(state->localModels()->activeLocalLMStudioModel().isEmpty());
    // The test does not say which model is the fallback, only that one is loaded and that it is
    // not the requested one.
    EXPECT_NE(state->localModels()->activeLocalLMStudioModel(), QStringLiteral("acme/giant-70b"));
    // The current model must follow what LM Studio really loaded. Keeping the early value would
    // leave the app naming a model that is not there.
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("lmstudio/") + state->localModels()->activeLocalLMStudioModel());
    EXPECT_EQ(state->models()->selectedChatResponseMode(), InstallerViewModel::ChatResponseMode::Local);
}

TEST_F(ModelsApplyState, UseEverywhereInSignInModeNamesTheSignInModelAtOnce)
{
    ScopedEnvironment key;
    // With this key the apply ends in "[OK]", whereas the sign-in test above, with no providers
    // reported, ends in a login request. It is set before the state is made and stays set until
    // the state is gone.
    key.set(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("made-up-openai-key-for-a-test"));
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    state->models()->setInferenceMode(Mode::OAuth);
    // The sign-in preparation takes the first fallback model (in its 2026.8.1 spelling) as the chat model.
    state->models()->useSelectedModelEverywhere();
    // These checks come before any wait: the name prepared for sign-in must already be in the chat
    // selection, the current model and the status when the call returns.
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("openai/gpt-5.5"));
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openai/gpt-5.5"));
    EXPECT_EQ(state->models()->modelsApplyStatus(), QStringLiteral("Applying model everywhere: openai/gpt-5.5"));
    // Sign-in models are answered in the Cloud response mode, as opposed to the Local mode that
    // the local apply selects.
    EXPECT_EQ(state->models()->selectedChatResponseMode(), InstallerViewModel::ChatResponseMode::Cloud);
    waitForApply(*state);
    EXPECT_TRUE(state->models()->modelsApplyStatus().startsWith(QLatin1String("[OK] Model set to openai/gpt-5.5")))
        << state->models()->modelsApplyStatus().toStdString();
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openai/gpt-5.5"));
}
