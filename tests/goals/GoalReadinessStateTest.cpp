// Goal readiness and model choice: the goal's model per backend, the readiness card's verdicts and
// its two actions, against recording stand-ins for the models feature's actions and a stand-in for
// the install screen's OpenClaw row.
#include "goals/GoalsWorld.h"
#include "support/ControllerFixture.h"

#include "goals/GoalModelIdentity.h"
#include "platform/HostSystem.h"

namespace {

using Mode = ModelsController::InferenceMode;
using GoalMode = GoalsController::InferenceMode;
using ResponseMode = ModelsController::ChatResponseMode;
using Level = GoalReadinessLevel;

// Only size, tool use and context vary between candidates; the other scores are pinned at 5 so
// they cannot decide a verdict. The query is the provider id plus a suffix, for example
// "acme/weak-4b@q4_k_m".
LocalModelCandidate candidate(const QString &name, const QString &providerId, double sizeGB, double toolUse,
                              qint64 contextK = 128)
{
    LocalModelCandidate model;
    model.name = name;
    model.providerId = providerId;
    model.query = providerId + QStringLiteral("@q4_k_m");
    model.family = QStringLiteral("acme");
    model.fileSizeGB = sizeGB;
    model.maxContextK = contextK;
    model.qualityScore = 5;
    model.codingScore = 5;
    model.reasoningScore = 5;
    model.speedScore = 5;
    model.toolUseScore = toolUse;
    return model;
}

// Each test gets a fresh world with a known machine and a fixed list of model candidates. The
// verdict tests only set state and read the result; tests of the two actions first call
// recordModelActions and then check the order of entries in calls.
class GoalReadinessState : public ControllerFixture
{
protected:
    GoalReadinessState()
    {
        world.localModels().setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
        // Each candidate serves a different outcome. The 9B model fits and has tool use 4.6, so it
        // is the recommendation. The 4B model fits but has 3.9, just too weak. The 400 GB model
        // has the top tool score, so size alone rules it out. The Gemma id is there for the case
        // where another model's name ends the same way.
        world.localModels().setRemoteLocalModelCandidates({
            candidate(QStringLiteral("Goal Model 9B"), QStringLiteral("acme/goal-model-9b"), 5, 4.6),
            candidate(QStringLiteral("Weak Model 4B"), QStringLiteral("acme/weak-4b"), 3, 3.9),
            candidate(QStringLiteral("Huge Model 400B"), QStringLiteral("acme/huge-400b"), 400, 5),
            candidate(QStringLiteral("Gemma 3 4B"), QStringLiteral("google/gemma-3-4b"), 3, 3),
        });
    }

    // Replaces the models feature's actions by recorders; the local refresh answers when told.
    void recordModelActions()
    {
        // Designated initialisers have to follow the declaration order of the struct's members, so
        // a new recorder must be placed accordingly.
        goals().replaceGoalModelActions({
            .selectInferenceModeFromUser =
                [this](GoalMode mode) {
                    // The cast between the two enums goes by value, so both must number their
                    // modes alike.
                    calls.append(QStringLiteral("select ") + ModelsController::rawValue(Mode(mode)));
                    // Unlike the other recorders, this one also changes state: code that runs
                    // after the selection must see the new mode.
                    world.models().setInferenceMode(Mode(mode));
                },
            .prepareCloudModelSelection = [this] { calls.append(QStringLiteral("prepare cloud")); },
            .prepareOAuthModelSelection = [this] { calls.append(QStringLiteral("prepare oauth")); },
            .refreshLocalLMStudioModels =
                [this](std::function<void()> then) {
                    calls.append(QStringLiteral("refresh LM Studio"));
                    // The continuation is stored instead of run, so a test can look at the state
                    // while LM Studio has not yet answered and choose which request is answered
                    // first.
                    pendingRefreshes.append(std::move(then));
                },
            .applyInferenceModeSwitch = [this] { calls.append(QStringLiteral("apply switch")); },
            .selectOrDownloadLocalModel =
                [this](const GoalsController::LocalModelRecommendation &recommendation) {
                    calls.append(QStringLiteral("download ") + recommendation.model.name);
                },
            .autoSetupLocalLMStudioModelForChat =
                [this](const QString &modelId) {
                    calls.append(QStringLiteral("set up ") + modelId + QStringLiteral(" for chat"));
                },
        });
    }

    // Returns an empty string when there is no recommendation, so an assertion on the name fails
    // cleanly instead of reading an empty optional.
    QString recommendedName()
    {
        const auto recommended = goals().recommendedGoalLocalModel();
        return recommended ? recommended->model.name : QString();
    }

    // The install screen's OpenClaw row, which the goals' table reads: the install controller sits
    // above goals.
    GoalsController::Dependencies readinessTable()
    {
        GoalsController::Dependencies table;
        // The status is read through the member at each call, so a test can assign openClawStatus
        // between verdicts without rebuilding the world.
        table.statusOpenClaw = [this] { return openClawStatus; };
        return table;
    }

    GoalsController &goals() { return world.goals; }

    // Declared before world because the goals' table reads it through this. Members are built in
    // declaration order and destroyed in reverse, so the string exists for the whole life of the
    // world.
    QString openClawStatus = QStringLiteral("PENDING");
    GoalsWorld world{readinessTable()};
    QStringList calls;
    // Kept in request order: index 0 answers the oldest refresh.
    QList<std::function<void()>> pendingRefreshes;
};

TEST(GoalModelIdentity, normalisesAndMatchesModelIds)
{
    // One id exercises the whole normalisation: trimming, lower case, removal of the "lmstudio/"
    // prefix, underscores to hyphens, and the quantisation after the @ cut off.
    EXPECT_EQ(GoalModelIdentity::normalized(QStringLiteral("  LMStudio/Org/Model_Name@Q4_K_M \n")), QStringLiteral("org/model-name"));
    // A leading @ does not leave an empty id; the first non-empty piece, "q8", is kept.
    EXPECT_EQ(GoalModelIdentity::normalized(QStringLiteral("@q8@rest")), QStringLiteral("q8"));
    EXPECT_EQ(GoalModelIdentity::normalized(QString()), QString());

    // A bare name matches the same name behind a vendor folder, but only at a slash:
    // "codegemma-3-4b" ends in "gemma-3-4b" and must not match it. Two empty ids do not match
    // either, so an unset model never passes for a loaded one.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"lmstudio/qwen/qwen3-8b", "qwen3-8b@q4_k_m", true},
        {" QWEN3_8B ", "qwen3-8b", true},
        {"gemma-3-4b", "codegemma-3-4b", false},
        {"lmstudio/codegemma-3-4b", "lmstudio/gemma-3-4b", false},
        {"google/gemma-3-4b", "gemma-3-4b", true},
        {"", "", false},
        {"lmstudio/", "x", false},
    };
    // Each pair is tried in both orders, because either side may be the one carrying the vendor
    // folder.
    for (const auto &[a, b, matches] : cases) {
        EXPECT_EQ(GoalModelIdentity::matches(QString::fromLatin1(a), QString::fromLatin1(b)), matches) << a << " / " << b;
        EXPECT_EQ(GoalModelIdentity::matches(QString::fromLatin1(b), QString::fromLatin1(a)), matches) << b << " / " << a;
    }
}

TEST_F(GoalReadinessState, theGoalModelFollowsTheBackend)
{
    struct Case
    {
        Mode mode;
        QString chatModel;
        QString openRouterModel;
        QString localModel;
        QString expected;
    };
    // Cloud uses the chat model unless that is a local one, in which case the OpenRouter choice
    // steps in. Local does the reverse: a chat model with the "lmstudio/" prefix wins over the
    // local selection, otherwise the selection gets the prefix, so "other" becomes
    // "lmstudio/other". With neither, the result is empty and the cloud model is not borrowed.
    const Case cases[] = {
        {Mode::Cloud, QStringLiteral("openrouter/a/b"), QStringLiteral("openrouter/c/d"), {}, QStringLiteral("openrouter/a/b")},
        {Mode::Cloud, QStringLiteral("lmstudio/qwen3-8b"), QStringLiteral("openrouter/c/d"), {}, QStringLiteral("openrouter/c/d")},
        {Mode::OAuth, QStringLiteral("openai-codex/gpt-5.5"), {}, {}, QStringLiteral("openai-codex/gpt-5.5")},
        {Mode::Local, QStringLiteral("lmstudio/qwen3-8b"), {}, QStringLiteral("other"), QStringLiteral("lmstudio/qwen3-8b")},
        {Mode::Local, QString(), {}, QStringLiteral("other"), QStringLiteral("lmstudio/other")},
        {Mode::Local, QStringLiteral("openrouter/a/b"), {}, QString(), QString()},
    };
    // The rows share one world, so each pass sets all four inputs, empty ones included; otherwise
    // a value from the row before would leak in.
    for (const Case &testCase : cases) {
        world.models().setInferenceMode(testCase.mode);
        world.models().setSelectedChatModel(testCase.chatModel);
        world.models().setSelectedOpenRouterModel(testCase.openRouterModel);
        world.localModels().setSelectedLocalLMStudioModel(testCase.localModel);
        EXPECT_EQ(goals().selectedGoalModelID(), testCase.expected) << testCase.chatModel.toStdString();
    }
    // In sign-in mode a chat model of another provider gives way to the selected sign-in model.
    // That value comes from the models controller, so the test also checks that it is not empty,
    // or two empty strings would pass as equal.
    world.models().setInferenceMode(Mode::OAuth);
    world.models().setSelectedChatModel(QStringLiteral("openrouter/a/b"));
    EXPECT_EQ(goals().selectedGoalModelID(), world.models().selectedOAuthModelIdentifier());
    EXPECT_FALSE(goals().selectedGoalModelID().isEmpty());
}

TEST_F(GoalReadinessState, cloudAndSignInVerdicts)
{
    struct Case
    {
        const char *name;
        Mode mode;
        QString openClawStatus;
        bool authConfigured;
        QString apiKey;
        QString chatModel;
        // In order: the level, the title, the explanation, the suggested local model, and a flag
        // that is true where the goal may go ahead. These rows expect no suggestion, as they
        // concern remote models.
        GoalRuntimeReadiness expected;
    };
    const QString connect = QStringLiteral("Connect the provider in Models, then return here.");
    // Each row leaves one obstacle at most. A missing OpenClaw is reported even though login and
    // model are in place. "SKIP" counts as present just as "OK" does. A typed key is enough for
    // the cloud, yet the same key does not help the sign-in mode.
    const Case cases[] = {
        {"no OpenClaw", Mode::Cloud, QStringLiteral("FAIL"), true, {}, QStringLiteral("openrouter/a/b"),
         {Level::blocked, QStringLiteral("OpenClaw is missing"), QStringLiteral("Install or repair OpenClaw before creating a goal."), std::nullopt, false}},
        {"cloud without a key", Mode::Cloud, QStringLiteral("OK"), false, {}, QStringLiteral("openrouter/a/b"),
         {Level::blocked, QStringLiteral("Cloud LLM needs authentication"), connect, std::nullopt, false}},
        {"cloud with a key typed in", Mode::Cloud, QStringLiteral("SKIP"), false, QStringLiteral("sk-or-1"), QStringLiteral("openrouter/a/b"),
         {Level::ready, QStringLiteral("Ready for goals"),
          QStringLiteral("Goal controls use zero model tokens. Only useful work is sent to openrouter/a/b."), std::nullopt, true}},
        {"cloud without a model", Mode::Cloud, QStringLiteral("OK"), true, {}, QString(),
         {Level::blocked, QStringLiteral("Choose a model"), QStringLiteral("A goal needs a model for the work turns."), std::nullopt, false}},
        {"sign-in without a login", Mode::OAuth, QStringLiteral("OK"), false, QStringLiteral("sk-or-1"), QStringLiteral("openai-codex/gpt-5.5"),
         {Level::blocked, QStringLiteral("OAuth LLM needs authentication"), connect, std::nullopt, false}},
        {"sign-in ready", Mode::OAuth, QStringLiteral("OK"), true, {}, QStringLiteral("openai-codex/gpt-5.5"),
         {Level::ready, QStringLiteral("Ready for goals"),
          QStringLiteral("Goal controls use zero model tokens. Only useful work is sent to openai-codex/gpt-5.5."), std::nullopt, true}},
    };
    for (const Case &testCase : cases) {
        world.models().setInferenceMode(testCase.mode);
        openClawStatus = testCase.openClawStatus;
        // With no existing setup, the status text alone decides whether OpenClaw counts as
        // present.
        world.models().setHasExistingOpenClawSetup(false);
        world.models().setCloudProviderAuthConfigured(testCase.authConfigured);
        // The key stays unverified, so the row with a typed key shows that typing it is
        // sufficient.
        world.models().setOpenRouterKeyVerified(false);
        world.models().setOpenRouterApiKey(testCase.apiKey);
        world.models().setSelectedChatModel(testCase.chatModel);
        // Cleared so that the OpenRouter choice cannot fill in for the empty chat model in the row
        // without a model.
        world.models().setSelectedOpenRouterModel(QString());
        EXPECT_EQ(goals().goalRuntimeReadiness(), testCase.expected) << testCase.name;
    }
}

TEST_F(GoalReadinessState, localVerdictsRowByRow)
{
    // The suggestion expected in the rows below is this model, so the test stops here if the
    // recommendation changes, rather than failing row after row.
    ASSERT_EQ(recommendedName(), QStringLiteral("Goal Model 9B"));
    const std::optional<QString> suggestion = QStringLiteral("Goal Model 9B");
    // active and context describe what LM Studio has loaded, while currentModel is what OpenClaw
    // is set to use. An empty context means that no size was reported.
    struct Case
    {
        const char *name;
        QString openClawStatus;
        bool existingSetup;
        QString chatModel;
        QString active;
        std::optional<int> context;
        QString currentModel;
        GoalRuntimeReadiness expected;
    };
    // Carries the "lmstudio/" prefix, as chat models do; the active model is given without it, and
    // the explanations shown to the user drop it too.
    const QString configuredGoal = QStringLiteral("lmstudio/acme/goal-model-9b");
    // The rows follow the checks in order: OpenClaw, a chosen model, loaded and in use, memory,
    // tool use, context. The status "FAIL" passes in the third row because a setup exists. A
    // context of 8192 is refused while 16000 passes, so the 16K in the message is not a strict
    // 16,384; no reported context passes as well. A model outside the candidates gets a caution
    // but may still run, even with a context of 0.
    const Case cases[] = {
        {"no OpenClaw", QStringLiteral("PENDING"), false, configuredGoal, QStringLiteral("acme/goal-model-9b"), std::nullopt, configuredGoal,
         {Level::blocked, QStringLiteral("OpenClaw is missing"), QStringLiteral("Install or repair OpenClaw before creating a goal."), std::nullopt, false}},
        {"no model", QStringLiteral("SKIP"), false, QString(), QString(), std::nullopt, QString(),
         {Level::blocked, QStringLiteral("Choose a local model"), QStringLiteral("No LM Studio model is selected."), suggestion, false}},
        {"not loaded", QStringLiteral("FAIL"), true, configuredGoal, QString(), std::nullopt, configuredGoal,
         {Level::blocked, QStringLiteral("Prepare the local model"),
          QStringLiteral("acme/goal-model-9b must be loaded in LM Studio before it can work on a goal."), suggestion, false}},
        {"loaded but OpenClaw uses a cloud model", QStringLiteral("OK"), false, configuredGoal, QStringLiteral("acme/goal-model-9b"),
         std::nullopt, QStringLiteral("openrouter/a/b"),
         {Level::blocked, QStringLiteral("Prepare the local model"),
          QStringLiteral("acme/goal-model-9b must be loaded in LM Studio before it can work on a goal."), suggestion, false}},
        {"another model whose name ends alike is loaded", QStringLiteral("OK"), false, QStringLiteral("lmstudio/gemma-3-4b"),
         QStringLiteral("codegemma-3-4b"), std::nullopt, QStringLiteral("lmstudio/codegemma-3-4b"),
         {Level::blocked, QStringLiteral("Prepare the local model"),
          QStringLiteral("gemma-3-4b must be loaded in LM Studio before it can work on a goal."), suggestion, false}},
        {"too large", QStringLiteral("OK"), false, QStringLiteral("lmstudio/acme/huge-400b"), QStringLiteral("acme/huge-400b"),
         std::nullopt, QStringLiteral("lmstudio/acme/huge-400b"),
         {Level::blocked, QStringLiteral("This model is not reliable on ") + platform::thisMachine(),
          QStringLiteral("Goal work needs memory headroom for tools and longer context."), suggestion, false}},
        {"tool use 3.9 with a great fit", QStringLiteral("OK"), false, QStringLiteral("lmstudio/acme/weak-4b"),
         QStringLiteral("acme/weak-4b"), std::nullopt, QStringLiteral("lmstudio/acme/weak-4b"),
         {Level::blocked, QStringLiteral("Chat-ready, not Goal-ready"),
          QStringLiteral("acme/weak-4b is too weak at tool use for a dependable multi-step goal."), suggestion, false}},
        {"8,192 tokens", QStringLiteral("OK"), false, configuredGoal, QStringLiteral("acme/goal-model-9b"), 8192, configuredGoal,
         {Level::blocked, QStringLiteral("Context is too small"),
          QStringLiteral("Reload the model with at least a 16K context window."), suggestion, false}},
        {"no context reported", QStringLiteral("OK"), false, configuredGoal, QStringLiteral("acme/goal-model-9b"), std::nullopt,
         configuredGoal,
         {Level::ready, QStringLiteral("Local Goal-ready"),
          QStringLiteral("acme/goal-model-9b has enough tool-use capability and memory headroom for goal work."), std::nullopt, true}},
        {"16,000 tokens, loaded behind its vendor folder", QStringLiteral("OK"), false, QStringLiteral("lmstudio/goal-model-9b"),
         QStringLiteral("acme/goal-model-9b"), 16000, QStringLiteral("lmstudio/goal-model-9b"),
         {Level::ready, QStringLiteral("Local Goal-ready"),
          QStringLiteral("goal-model-9b has enough tool-use capability and memory headroom for goal work."), std::nullopt, true}},
        {"not rated", QStringLiteral("OK"), false, QStringLiteral("lmstudio/mystery-model"), QStringLiteral("mystery-model"), 0,
         QStringLiteral("lmstudio/mystery-model"),
         {Level::caution, QStringLiteral("Custom model, limited confidence"),
          QStringLiteral("Quillmere cannot rate this model yet. You can run the goal, but a rated model is safer."), suggestion, true}},
    };
    // Set once, as nothing in the loop changes the mode.
    world.models().setInferenceMode(Mode::Local);
    for (const Case &testCase : cases) {
        openClawStatus = testCase.openClawStatus;
        world.models().setHasExistingOpenClawSetup(testCase.existingSetup);
        world.models().setSelectedChatModel(testCase.chatModel);
        // Emptied so that the goal model comes from the chat model alone; otherwise the row
        // without a model could pick up a local selection.
        world.localModels().setSelectedLocalLMStudioModel(QString());
        world.localModels().setActiveLocalLMStudioModel(testCase.active);
        world.localModels().setActiveLocalLMStudioContext(testCase.context);
        // The row where OpenClaw uses a cloud model differs from the ready row with no reported
        // context in this value only, which shows that being loaded is not sufficient.
        world.core().setCurrentModel(testCase.currentModel);
        EXPECT_EQ(goals().goalRuntimeReadiness(), testCase.expected) << testCase.name;
    }
}

TEST_F(GoalReadinessState, aGoalModeSwitchPreparesTheModeAndAppliesIt)
{
    recordModelActions();
    // With no login and the assistant hidden, its being shown afterwards can only come from the
    // switch.
    world.models().setCloudProviderAuthConfigured(false);
    world.models().setShowOAuthSetupAssistant(false);
    goals().selectGoalInferenceMode(GoalMode::OAuth);
    // The order matters: the mode is selected first, its model is prepared next, and the switch is
    // applied last, when both are in place.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select OAuth LLM"), QStringLiteral("prepare oauth"), QStringLiteral("apply switch")}));
    // Sign-in has no response mode of its own here; it shares the cloud one.
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Cloud);
    EXPECT_TRUE(world.models().showOAuthSetupAssistant());

    calls.clear();
    goals().selectGoalInferenceMode(GoalMode::Cloud);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select Cloud LLM"), QStringLiteral("prepare cloud"), QStringLiteral("apply switch")}));

    // Local goes on only once LM Studio has answered, and only for the latest switch.
    calls.clear();
    // A model that differs from the one loaded later, so the test can tell whether the switch
    // adopts the loaded model or keeps the old choice.
    world.localModels().setSelectedLocalLMStudioModel(QStringLiteral("acme/weak-4b"));
    goals().selectGoalInferenceMode(GoalMode::Local);
    goals().selectGoalInferenceMode(GoalMode::Local);
    // Two requests, two refreshes, and no "apply switch" yet, because neither refresh has been
    // answered.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select Local LLM"), QStringLiteral("refresh LM Studio"),
                                  QStringLiteral("select Local LLM"), QStringLiteral("refresh LM Studio")}));
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Local);
    ASSERT_EQ(pendingRefreshes.size(), 2);
    // Set before the answers are delivered, since the continuation reads the active model to
    // decide what to select.
    world.localModels().setActiveLocalLMStudioModel(QStringLiteral("acme/goal-model-9b"));
    // The answer to the first, superseded switch must do nothing, so the count stays at the four
    // entries recorded above. Acting on it would apply the switch twice.
    pendingRefreshes[0]();
    EXPECT_EQ(calls.size(), 4);
    pendingRefreshes[1]();
    EXPECT_EQ(calls.last(), QStringLiteral("apply switch"));
    // The loaded model replaces the earlier choice, and the chat model follows it with the
    // "lmstudio/" prefix added.
    EXPECT_EQ(world.localModels().selectedLocalLMStudioModel(), QStringLiteral("acme/goal-model-9b"));
    EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("lmstudio/acme/goal-model-9b"));
}

TEST_F(GoalReadinessState, theRecommendedGoalModelIsDownloadedOrSetUp)
{
    recordModelActions();
    // LM Studio has some other model installed but not the recommended one, so preparing it must
    // lead to a download.
    world.localModels().setLocalLMStudioModels({QStringLiteral("acme/weak-4b")});
    goals().prepareRecommendedGoalLocalModel();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select Local LLM"), QStringLiteral("download Goal Model 9B")}));
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Local);

    calls.clear();
    // Now the recommended model is installed, so the same call sets it up for chat and asks for no
    // download.
    world.localModels().setLocalLMStudioModels({QStringLiteral("acme/goal-model-9b")});
    goals().prepareRecommendedGoalLocalModel();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select Local LLM"), QStringLiteral("set up acme/goal-model-9b for chat")}));
    // The set-up recorder only notes its call, so both selections must have been made by the goals
    // controller itself.
    EXPECT_EQ(world.localModels().selectedLocalLMStudioModel(), QStringLiteral("acme/goal-model-9b"));
    EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("lmstudio/acme/goal-model-9b"));
}

TEST_F(GoalReadinessState, withoutARecommendationNothingChanges)
{
    recordModelActions();
    // Without Apple silicon no local model fits.
    world.localModels().setDetectedHardwareProfile({QStringLiteral("Intel"), 64, false});
    // Cloud and Fast both differ from the Local values that a successful preparation sets, so a
    // partial change would show in the checks below.
    world.models().setInferenceMode(Mode::Cloud);
    world.models().setSelectedChatResponseMode(ResponseMode::Fast);
    // Guards the premise: with a recommendation still present, the checks that follow would be
    // testing a different path.
    ASSERT_FALSE(goals().recommendedGoalLocalModel());
    goals().prepareRecommendedGoalLocalModel();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(world.models().inferenceMode(), Mode::Cloud);
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Fast);
}

} // namespace
