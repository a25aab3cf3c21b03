// The chat's LM Studio repair against fixed engine outcomes, with the fake `lms` answering the
// model listings around it.
#include "shell/StateObjectFixture.h"

#include "engine/FakeLMStudio.h"
#include "shell/InstallerPreferences.h"

#include <QtCore/QFile>
#include <QtCore/QSemaphore>

#include <atomic>

namespace {

using ResponseMode = InstallerViewModel::ChatResponseMode;

// Answers each stage from the test's outcomes; with `gated`, the repair waits to be let through.
class FixedRepairActions : public LMStudioRepairActions
{
public:
    StepResult repairLMStudioRuntime() override
    {
        ++repairs;
        if (gated)
            gate.acquire();
        return repair;
    }
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                      const InstallerEngine::Progress &onProgress) override
    {
        setups.append(QStringLiteral("%1 %2 %3").arg(modelId).arg(contextLength).arg(configureOpenClaw));
        onProgress(QStringLiteral("Loading ") + modelId);
        return setup;
    }
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() override { return loaded; }

    StepResult repair = StepResult::ok(QStringLiteral("Runtime repaired"));
    StepResult setup = StepResult::ok(QStringLiteral("Model loaded"));
    std::optional<LoadedLMStudioModel> loaded;
    std::atomic<int> repairs = 0;
    QStringList setups; // read after the worker is done
    bool gated = false;
    QSemaphore gate;
};

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ChatLMStudioRepairState : public StateObjectFixture
{
protected:
    ChatLMStudioRepairState() : state(makeState())
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
        state->models()->lmStudioRepairActions = actions;
    }
    void repairToEnd()
    {
        state->models()->repairLMStudioRuntimeFromChat();
        ASSERT_TRUE(waitUntil([this] { return !state->localModels()->localLMStudioSetupInProgress() && !state->localModels()->localLMStudioRepairInProgress(); }));
        settle();
    }
    int notices(const QString &text) const
    {
        return int(std::count_if(state->chat()->chatMessages().cbegin(), state->chat()->chatMessages().cend(),
                                 [&text](const ChatMessage &message) { return message.text == text; }));
    }

    FakeLMStudio lmStudio;
    std::shared_ptr<FixedRepairActions> actions = std::make_shared<FixedRepairActions>();
    std::unique_ptr<InstallerViewModel> state;
};

TEST_F(ChatLMStudioRepairState, ALoadedModelUnderAnotherKeyBecomesTheChatModel)
{
    actions->loaded = LoadedLMStudioModel{QStringLiteral("gemma"), QStringLiteral("google/gemma-4-e2b"), 8192};
    lmStudio.showLoaded(QStringLiteral("google/gemma-4-e2b"), QStringLiteral("8192"));
    state->localModels()->setSelectedLocalLMStudioModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    state->chat()->chatGatewayPrepared = true;
    state->models()->repairLMStudioRuntimeFromChat();
    EXPECT_TRUE(state->localModels()->localLMStudioRepairInProgress());
    EXPECT_TRUE(state->localModels()->localLMStudioSetupInProgress());
    EXPECT_EQ(state->models()->selectedChatResponseMode(), ResponseMode::Local);
    EXPECT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("qwen/qwen3-4b"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Repairing LM Studio runtime..."));
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Repairing LM Studio..."));
    state->models()->repairLMStudioRuntimeFromChat(); // a second press while it runs
    ASSERT_TRUE(waitUntil([this] { return !state->localModels()->localLMStudioSetupInProgress(); }));
    settle();

    EXPECT_EQ(actions->repairs, 1);
    EXPECT_EQ(actions->setups, QStringList{QStringLiteral("qwen/qwen3-4b 32768 1")});
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("• Repairing LM Studio runtime for qwen/qwen3-4b\n• Runtime repaired\n"
                                                             "• Loading qwen/qwen3-4b"));
    EXPECT_EQ(state->core()->currentModel(), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(state->models()->selectedChatModel(), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(state->localModels()->activeLocalLMStudioContext(), 8192);
    EXPECT_EQ(state->models()->selectedChatResponseMode(), ResponseMode::Local);
    EXPECT_EQ(preferences().get(ModelsController::chatSelectedModelKey), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(preferences().get(ModelsController::chatResponseModeKey), QStringLiteral("Local"));
    EXPECT_FALSE(state->chat()->chatGatewayPrepared);
    EXPECT_FALSE(state->localModels()->localLMStudioRepairInProgress());
    EXPECT_FALSE(state->models()->localLMStudioSetupRequestID);
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Ready"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("LM Studio repaired and ready with google/gemma-4-e2b"));
    EXPECT_EQ(state->chat()->chatMessages().last().text, QStringLiteral("LM Studio repaired and local model ready: google/gemma-4-e2b."));
}

TEST_F(ChatLMStudioRepairState, FailuresPostTheirNoticeOnce)
{
    state->localModels()->setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    actions->setup = StepResult::fail(QStringLiteral("Load refused"));
    repairToEnd();
    repairToEnd();
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Needs setup"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Load refused"));
    EXPECT_EQ(notices(QStringLiteral("LM Studio repair finished, but local setup failed: Load refused")), 1);

    actions->repair = StepResult::fail(QStringLiteral("Runtime damaged"));
    repairToEnd();
    repairToEnd();
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Error"));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Runtime damaged"));
    EXPECT_EQ(notices(QStringLiteral("I couldn’t repair LM Studio automatically: Runtime damaged")), 1);
    EXPECT_EQ(actions->repairs, 4);
    EXPECT_EQ(actions->setups.size(), 2);
}

TEST_F(ChatLMStudioRepairState, WithoutAModelNothingRuns)
{
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = "You have 0 models\n"});
    state->localModels()->setSelectedLocalLMStudioModel(QString());
    state->models()->repairLMStudioRuntimeFromChat();
    state->models()->repairLMStudioRuntimeFromChat(); // while LM Studio is asked for its models
    ASSERT_TRUE(waitUntil([this] { return state->chat()->chatStatus() == QLatin1String("Needs setup"); }));
    settle();
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("No local model found in LM Studio"));
    EXPECT_FALSE(state->localModels()->localLMStudioRepairInProgress());
    EXPECT_FALSE(state->localModels()->localLMStudioSetupInProgress());
    EXPECT_EQ(actions->repairs, 0);
    EXPECT_EQ(lmStudio.lmsCalls().count(QStringLiteral("ls")), 1);

    // With models listed, the refresh picks one and the repair goes on with it.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    repairToEnd();
    EXPECT_EQ(actions->repairs, 1);
    ASSERT_EQ(actions->setups.size(), 1);
    EXPECT_TRUE(state->localModels()->localLMStudioModels().contains(actions->setups.first().section(QLatin1Char(' '), 0, 0)));
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Ready"));
}

TEST_F(ChatLMStudioRepairState, ASupersededRunChangesNothing)
{
    actions->gated = true;
    state->localModels()->setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    state->models()->repairLMStudioRuntimeFromChat();
    state->models()->localLMStudioSetupRequestID = QUuid::createUuid(); // another run took over
    const qsizetype messages = state->chat()->chatMessages().size();
    actions->gate.release();
    settle();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_EQ(actions->setups.size(), 1); // the work itself went on
    EXPECT_TRUE(state->localModels()->localLMStudioRepairInProgress());
    EXPECT_EQ(state->chat()->chatStatus(), QStringLiteral("Repairing LM Studio..."));
    EXPECT_EQ(state->localModels()->localLMStudioSetupStatus(), QStringLiteral("Repairing LM Studio runtime..."));
    EXPECT_EQ(state->localModels()->localLMStudioSetupLog(), QStringLiteral("• Repairing LM Studio runtime for qwen/qwen3-4b"));
    EXPECT_EQ(state->chat()->chatMessages().size(), messages);
}
