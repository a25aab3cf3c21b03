// The backend selection and switch: silent guards, the selection rules, and the switch against an
// installed gateway service whose Node is a fake answering OpenClaw (and a fake LM Studio).
#include "modelchoice/ModelChoiceNeighbours.h"
#include "modelchoice/ModelChoiceWorld.h"

#include "shell/StateObjectFixture.h"

#include "engine/FakeLMStudio.h"
#include "engine/RepairRuntimeFixture.h"
#include "support/ScopedEnvironment.h"

#include <future>
#include <thread>

namespace {

using Mode = ModelsController::InferenceMode;
using Provider = ModelsController::AIProvider;

// The gateway status that GatewayBackendSwitch scripts for its runtime, so a switch there meets a
// gateway that answers as healthy.
const QString healthy = QStringLiteral("model-change/gateway-status-healthy.json");

// Holds the maintenance lock on a thread of its own while it lives.
class LockHeldElsewhere
{
public:
    // Returns once the other thread really has the lock, so a test can rely on it from the next
    // statement on.
    LockHeldElsewhere()
    {
        std::promise<void> taken;
        std::future<void> isTaken = taken.get_future();
        // The same thread takes the lock and gives it back; in between it sleeps on m_release,
        // which the destructor sets.
        m_holder = std::thread([this, &taken] {
            OpenClawRuntimeMaintenance::lock().lock();
            taken.set_value();
            m_release.get_future().wait();
            OpenClawRuntimeMaintenance::lock().unlock();
        });
        isTaken.wait();
    }
    // The signal has to come before the join, or the join would wait for a thread that is itself
    // still waiting.
    ~LockHeldElsewhere()
    {
        m_release.set_value();
        m_holder.join();
    }

private:
    // Set once, by the destructor; the holder thread keeps the lock until then.
    std::promise<void> m_release;
    std::thread m_holder;
};

} // namespace

// The model choice alone, with what it tells the chat and the control centre recorded; the tests
// that follow a chat's turn or the control centre's read-back into the switch build the whole
// application.
class BackendSwitchState : public StateObjectFixture
{
protected:
    // Worlds made within one test share the fixture's neighbours, so what they report ends up in
    // the same place.
    std::unique_ptr<ModelChoiceWorld> makeWorld() { return std::make_unique<ModelChoiceWorld>(neighbours.table()); }
    // Runs the switch and waits until it has ended.
    void applySwitch(ModelsController &models)
    {
        models.applyInferenceModeSwitch();
        // Waits for the in-progress flag to be down, for up to a minute. A failed ASSERT leaves
        // just this helper, so the calling test still runs its own checks afterwards.
        ASSERT_TRUE(waitUntil([&models] { return !models.modeSwitchInProgress(); }, 60000));
        settle();
    }

    ModelChoiceNeighbours neighbours;
};

// A blocked switch must leave no trace: no status, no log line and no changed model. Each case
// raises one obstacle on a fresh state, checks that the block is reported, then asks for the
// switch anyway and compares.
TEST_F(BackendSwitchState, GuardsRefuseSilently)
{
    const struct
    {
        const char *what;
        std::function<void(InstallerViewModel &)> block;
    } cases[] = {
        {"a switch runs", [](InstallerViewModel &state) { state.models()->setModeSwitchInProgress(true); }},
        {"a chat message is sent", [](InstallerViewModel &state) { state.chat()->setChatIsSending(true); }},
        {"a long job runs", [](InstallerViewModel &state) { state.core()->setIsRunning(true); }},
        {"the maintenance lock is held elsewhere", [](InstallerViewModel &) {}},
    };
    for (const auto &testCase : cases) {
        // Declared before the state, so it is destroyed after it: the lock stays held for as long
        // as the state of that round exists.
        std::optional<LockHeldElsewhere> lock;
        // The case is picked by the word "lock" in its description, so a reworded entry must keep
        // that word and the others must not gain it.
        if (QLatin1String(testCase.what).contains(QLatin1String("lock")))
            lock.emplace();
        std::unique_ptr<InstallerViewModel> state = makeState();
        testCase.block(*state);
        // The first case raises this flag itself, so the check after the call is that it did not
        // change, not that it is false.
        const bool inProgress = state->models()->modeSwitchInProgress();
        EXPECT_TRUE(state->models()->modelSwitchIsBlocked()) << testCase.what;
        state->models()->applyInferenceModeSwitch();
        settle();
        EXPECT_EQ(state->models()->modeSwitchInProgress(), inProgress) << testCase.what;
        EXPECT_TRUE(state->models()->modeSwitchStatus().isEmpty()) << testCase.what;
        EXPECT_TRUE(state->core()->controlCenterLogs().isEmpty()) << testCase.what;
        // Unknown is what a state holds before a model is set, so finding it here shows the
        // refused switch wrote nothing.
        EXPECT_EQ(state->core()->currentModel(), QStringLiteral("Unknown")) << testCase.what;
    }
    // Asking never takes the lock: a later try takes it.
    std::unique_ptr<InstallerViewModel> state = makeState();
    EXPECT_FALSE(state->models()->modelSwitchIsBlocked());
    // Would fail if a holder thread from the loop above still had the lock. It is given back at
    // once, because the lock is shared by the whole process and later tests need it.
    ASSERT_TRUE(OpenClawRuntimeMaintenance::lock().tryLock());
    OpenClawRuntimeMaintenance::lock().unlock();
}

// Choosing a mode also has to settle the provider, the mode's own model and the chat model, so
// that no field still points at the former backend. The cloud part goes on with one world, each
// step starting from the last one's values, while the local part builds a new world per starting
// value.
TEST_F(BackendSwitchState, SelectionBringsTheFieldsInLine)
{
    // Cloud: a direct provider becomes OpenRouter through the mode's preparation.
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->models.setSelectedProvider(Provider::Anthropic);
    world->models.setOpenRouterModelsLive({{QStringLiteral("openrouter/a/one"), QStringLiteral("One")}});
    // This id is not in the live list, whose one entry is openrouter/a/one, so the preparation has
    // to replace it with that entry and hand the same id to the chat.
    world->models.setSelectedOpenRouterModel(QStringLiteral("openrouter/gone"));
    world->models.selectInferenceModeFromUser(Mode::Cloud);
    EXPECT_EQ(world->models.selectedProvider(), Provider::OpenRouter);
    EXPECT_EQ(world->models.selectedOpenRouterModel(), QStringLiteral("openrouter/a/one"));
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("openrouter/a/one"));

    // An OpenRouter chat model is taken whether listed or not; a listed choice otherwise stays.
    world->models.setSelectedChatModel(QStringLiteral("openrouter/not/listed"));
    world->models.prepareCloudModelSelection();
    EXPECT_EQ(world->models.selectedOpenRouterModel(), QStringLiteral("openrouter/not/listed"));
    // A chat model of another backend says nothing about the cloud choice. The listed OpenRouter
    // model therefore stays and overwrites lmstudio/q as the chat model.
    world->models.setSelectedChatModel(QStringLiteral("lmstudio/q"));
    world->models.setSelectedOpenRouterModel(QStringLiteral("openrouter/a/one"));
    world->models.prepareCloudModelSelection();
    EXPECT_EQ(world->models.selectedOpenRouterModel(), QStringLiteral("openrouter/a/one"));
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("openrouter/a/one"));

    // Local: an empty local choice takes the recommendation, a chosen one stays.
    for (const QString &before : {QString(), QStringLiteral("Chosen Q4")}) {
        std::unique_ptr<ModelChoiceWorld> local = makeWorld();
        local->localModels.setRecommendation(QStringLiteral("Recommended Q4"));
        // The first round starts empty and ends with Recommended Q4; the second starts with Chosen
        // Q4 and must keep it although a recommendation exists.
        local->localModels.setSelectedModel(before);
        local->models.selectInferenceModeFromUser(Mode::Local);
        EXPECT_EQ(local->localModels.selectedModel(), before.isEmpty() ? QStringLiteral("Recommended Q4") : before);
        EXPECT_EQ(local->models.selectedProvider(), Provider::Custom);
        EXPECT_EQ(local->models.selectedChatResponseMode(), ModelsController::ChatResponseMode::Local);
        // Lets work queued by the selection finish while this round's world still exists.
        settle();
    }
}

// A returning local user chooses Cloud LLM on the Models screen and applies nothing yet: a turn
// sent now goes to the cloud model chosen, which the chat's picker and header call by the name the
// Models screen gives it, while the configuration still names the local model.
TEST_F(BackendSwitchState, AChoiceNotYetAppliedIsWhatATurnUsesByTheModelsScreensName)
{
    // Sets up the returning local user: OpenClaw's current model, the active LM Studio model and
    // the chat selection all name the same qwen model.
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->core.setCurrentModel(QStringLiteral("lmstudio/qwen/qwen3-8b"));
    world->localModels.setLocalLMStudioModels({QStringLiteral("qwen/qwen3-8b")});
    world->localModels.setActiveLocalLMStudioModel(QStringLiteral("qwen/qwen3-8b"));
    world->models.setSelectedChatModel(QStringLiteral("lmstudio/qwen/qwen3-8b"));
    world->models.syncChatModelModeWithSelection();
    // Has to hold before the cloud choice, or the later change of the turn's model would prove
    // nothing.
    ASSERT_EQ(world->models.chatTurnModel(), QStringLiteral("lmstudio/qwen/qwen3-8b"));
    EXPECT_EQ(world->models.chatTurnInferenceMode(), Mode::Local);
    // The display name drops the lmstudio/ prefix and puts Local in front, while the id used for
    // the turn keeps its prefix.
    EXPECT_EQ(world->models.modelDisplayName(world->models.chatTurnModel()), QStringLiteral("Local \u00B7 qwen/qwen3-8b"));

    world->models.setSelectedOpenRouterModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    world->models.selectInferenceModeFromUser(Mode::Cloud);
    settle();
    // Kept for the rest of the test, as the lists below are searched by the very id a turn would
    // use.
    const QString turn = world->models.chatTurnModel();
    EXPECT_EQ(turn, QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    EXPECT_EQ(world->models.chatTurnInferenceMode(), Mode::Cloud);
    // The label follows the current model of OpenClaw, not the selection, so it still shows the
    // local model until a switch is applied.
    EXPECT_TRUE(world->models.openClawChatModelLabel().contains(QLatin1String("qwen3-8b"))) << "nothing applied yet";

    // One name: the Models screen's list, the chat's picker and the header's.
    QString listed;
    for (const OpenRouterModel &model : world->models.openRouterModelChoices())
        if (model.id == turn)
            listed = model.displayName;
    // Stays empty when the chosen id is in no entry, and comparing two empty names further down
    // would then pass without proving anything.
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_TRUE(listed.contains(QLatin1String("GPT-5.4 Mini"))) << listed.toStdString();
    EXPECT_EQ(world->models.modelDisplayName(turn), listed);
    for (const OpenRouterModel &choice : world->models.availableChatModels())
        if (choice.id == turn)
            EXPECT_EQ(choice.displayName, listed);
    // An id no list holds is made readable; a sign-in model keeps its list's name.
    EXPECT_EQ(world->models.modelDisplayName(QStringLiteral("openrouter/acme/tiny-2")), QStringLiteral("Tiny 2"));
    // The sign-in list writes GPT 5.4 Mini without the hyphen the OpenRouter list puts after GPT,
    // so this also shows that the two models do not borrow each other's name.
    EXPECT_EQ(world->models.modelDisplayName(QStringLiteral("openai-codex/gpt-5.4-mini")), QStringLiteral("GPT 5.4 Mini"));
}

// Choosing OAuth with an empty configuration still selects the mode, but opens the setup assistant
// and says that a login is required. Nothing is switched yet.
TEST_F(BackendSwitchState, SignInWithoutALoginPresentsTheAssistant)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    bool selected = false;
    // The selection finishes later than the call returns, so the callback marks the moment from
    // which the fields can be checked.
    world->models.selectInferenceModeFromUser(Mode::OAuth, [&selected] { selected = true; });
    ASSERT_TRUE(waitUntil([&selected] { return selected; }));
    EXPECT_EQ(world->models.inferenceMode(), Mode::OAuth);
    EXPECT_TRUE(world->models.showOAuthSetupAssistant());
    EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("OAuth login required"));
    // Taking over a recommended local model belongs to the Local mode; a sign-in choice must leave
    // that field empty.
    EXPECT_TRUE(world->localModels.selectedModel().isEmpty());
    settle();
}

class GatewayBackendSwitch : public BackendSwitchState
{
protected:
    // Scripts the good case: a healthy gateway, a configuration the validator accepts and a known
    // model on disk. Tests then change just the answer they are about.
    GatewayBackendSwitch()
    {
        runtime.statusAnswers(fixture(healthy));
        runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                                {.output = fixture(QStringLiteral("model-change/config-valid.json"))});
        configure();
    }
    // Puts the default model back to openrouter/openai/gpt-5.4. A successful switch rewrites this
    // setting, so a test that runs several switches calls it again before the next one.
    void configure()
    {
        runtime.home.write(QStringLiteral(".openclaw/openclaw.json"),
                           R"({"agents": {"list": [{"id": "main", "default": true}], "defaults": {"model": "openrouter/openai/gpt-5.4"}}})");
    }
    // Takes precedence over the accepting answer from the constructor, because it is placed in
    // front for the same arguments. Nothing here takes it back, so it holds for the rest of the
    // test.
    void rejectConfiguration()
    {
        // The validator's report quotes a key; it never reaches the log unmasked.
        runtime.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                                {.output = R"({"valid": false, "issues": [{"message": "OPENROUTER_API_KEY=sk-or-v1-madeupmadeupmadeupmadeup rejected"}]})",
                                 .exitCode = 1});
    }

    // Has a home of its own, into which configure() writes the file the switch works on.
    RepairRuntime runtime;
};

// Runs the same switch twice, once with the new configuration accepted and once rejected, and
// checks that log, status and chosen model agree on the outcome.
TEST_F(GatewayBackendSwitch, CloudSwitchReportsItsOutcome)
{
    // The accepted round must come first, as the rejecting answer stays in place once it is
    // scripted.
    for (const bool accepted : {true, false}) {
        configure();
        if (!accepted)
            rejectConfiguration();
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
        // Differs from the gpt-5.4 in the configuration file on purpose: after a failed switch the
        // current model must read gpt-5.4, which can then only have come from the file and not
        // from an untouched field.
        state->core()->setCurrentModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
        state->models()->setOpenRouterModelsLive({{QStringLiteral("openrouter/z-ai/glm-5.3-flash"), QStringLiteral("GLM")}});
        state->models()->setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
        applySwitch(*state->models());
        const QString logs = state->core()->controlCenterLogs();
        if (accepted) {
            EXPECT_TRUE(logs.contains(QStringLiteral("[OK] Switched to Cloud LLM: openrouter/z-ai/glm-5.3-flash\n"))) << logs.toStdString();
            EXPECT_EQ(state->models()->modeSwitchStatus(), QStringLiteral("Switched to Cloud LLM"));
            EXPECT_TRUE(state->models()->modeSwitchSucceeded());
            EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
        } else {
            EXPECT_TRUE(logs.contains(QStringLiteral("[FAIL] Cloud LLM switch failed: "))) << logs.toStdString();
            // The validator's report contains a key made of this word, so finding it in the log
            // would mean the failure text was copied there unmasked.
            EXPECT_FALSE(logs.contains(QLatin1String("madeup")));
            EXPECT_EQ(state->models()->modeSwitchStatus(), QStringLiteral("Could not switch to Cloud LLM"));
            EXPECT_FALSE(state->models()->modeSwitchSucceeded());
            // The chat names what OpenClaw kept after the rollback, not what was asked for.
            EXPECT_EQ(state->core()->currentModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
            // The chat selection has to go back as well, or the next message would ask for the
            // model that was just rejected.
            EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("openrouter/openai/gpt-5.4"));
        }
        settle();
    }
}

// Covers the switch to OAuth without a login, then with one, first accepted and then rejected by
// the validator.
TEST_F(GatewayBackendSwitch, SignInSwitchNeedsALoginAndReportsItsOutcome)
{
    std::unique_ptr<ModelChoiceWorld> signedOut = makeWorld();
    signedOut->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    signedOut->models.setInferenceMode(Mode::OAuth);
    // An empty provider list is how the model status reports that nobody is signed in.
    runtime.node.replyFirst({.arguments = {QStringLiteral("models"), QStringLiteral("status")}}, {.output = R"({"auth": {"providers": []}})"});
    applySwitch(signedOut->models);
    EXPECT_EQ(signedOut->models.modeSwitchStatus(), QStringLiteral("OAuth login required"));
    // Compares the whole log, so this also proves that the switch stopped at the login check and
    // logged nothing of an attempt.
    EXPECT_EQ(signedOut->core.controlCenterLogs(), QStringLiteral("[INFO] OAuth login required before switching backend\n"));
    EXPECT_TRUE(signedOut->models.showOAuthSetupAssistant());

    ScopedEnvironment key;
    // An OpenAI key in the environment is enough to count as a login for the openai/ model chosen
    // below, so these rounds get past the check that stopped the first one.
    key.set(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("made-up-openai-key-for-a-test"));
    for (const bool accepted : {true, false}) {
        if (!accepted)
            rejectConfiguration();
        std::unique_ptr<ModelChoiceWorld> world = makeWorld();
        world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
        world->core.setCurrentModel(QStringLiteral("openrouter/openai/gpt-5.4"));
        world->models.setInferenceMode(Mode::OAuth);
        // The target of the switch; the current model above has the same name under openrouter/,
        // so the log line shows that the provider part changed too.
        world->models.setSelectedChatModel(QStringLiteral("openai/gpt-5.4"));
        applySwitch(world->models);
        const QString logs = world->core.controlCenterLogs();
        if (accepted) {
            EXPECT_TRUE(logs.contains(QStringLiteral("[OK] Switched to OAuth LLM: openai/gpt-5.4\n"))) << logs.toStdString();
            EXPECT_EQ(world->models.modeSwitchStatus(), QStringLiteral("Switched to OAuth LLM"));
        } else {
            EXPECT_TRUE(logs.contains(QStringLiteral("[FAIL] OAuth LLM switch failed: "))) << logs.toStdString();
            EXPECT_FALSE(logs.contains(QLatin1String("madeup")));
            EXPECT_EQ(world->models.modeSwitchStatus(), QStringLiteral("Could not switch to OAuth LLM"));
        }
        settle();
    }
}

// What LM Studio has loaded wins over what was selected: gemma is chosen, qwen/qwen3-4b is
// reported as loaded, and the switch must record the latter everywhere.
TEST_F(GatewayBackendSwitch, LocalSwitchRecordsTheKeyLMStudioLoaded)
{
    FakeLMStudio lmStudio;
    QFile listing(fixturePath(QStringLiteral("lmstudio/ls.txt")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    // Both models have to be known to LM Studio, here by its command line and below by its HTTP
    // answer, so that the outcome rests on which one is loaded and not on one being absent.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = listing.readAll()});
    lmStudio.answerModels({200, R"({"data": [{"id": "qwen/qwen3-4b"}, {"id": "google/gemma-4-e2b"}]})"});
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("32768"));
    // The local switch restarts the gateway, and this gives the fake Node an answer for it.
    runtime.node.replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("restart")}}, {.output = "Restarted"});

    std::unique_ptr<ModelChoiceWorld> world = makeWorld();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    world->models.setInferenceMode(Mode::Local);
    world->localModels.setSelectedLocalLMStudioModel(QStringLiteral("google/gemma-4-e2b"));
    applySwitch(world->models);
    const QString logs = world->core.controlCenterLogs();
    // The recorded id is the loaded key with lmstudio/ in front, while the active LM Studio model
    // below keeps the bare key.
    EXPECT_TRUE(logs.contains(QStringLiteral("[OK] Switched to Local LLM: lmstudio/qwen/qwen3-4b\n"))) << logs.toStdString();
    EXPECT_EQ(world->models.modeSwitchStatus(), QStringLiteral("Switched to Local LLM"));
    EXPECT_EQ(world->localModels.activeLocalLMStudioModel(), QStringLiteral("qwen/qwen3-4b"));
    EXPECT_EQ(world->models.selectedChatModel(), QStringLiteral("lmstudio/qwen/qwen3-4b"));
}
