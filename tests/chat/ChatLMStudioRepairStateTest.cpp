// The chat's LM Studio repair against fixed engine outcomes, with the fake `lms` answering the
// model listings around it.
#include "chat/ChatWorld.h"
#include "support/ControllerFixture.h"

#include "engine/FakeLMStudio.h"

#include <QtCore/QFile>
#include <QtCore/QSemaphore>

#include <atomic>

namespace {

using ResponseMode = ModelsController::ChatResponseMode;

// Answers each stage from the test's outcomes; with `gated`, the repair waits to be let through.
class FixedRepairActions : public LMStudioRepairActions
{
public:
    // Runs off the test's thread: even with the gate closed, repairLMStudioRuntimeFromChat()
    // returns to the test. The count goes up before the wait, so a repair held at the gate is
    // already counted.
    StepResult repairLMStudioRuntime() override
    {
        ++repairs;
        if (gated)
            gate.acquire();
        return repair;
    }
    // The arguments are kept as one line for comparison; the flag goes through arg() as a number,
    // so true reads "1". Progress is sent before the outcome returns, even a failed one, so the
    // setup log tells whether progress was still accepted.
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                      const InstallerEngine::Progress &onProgress) override
    {
        setups.append(QStringLiteral("%1 %2 %3").arg(modelId).arg(contextLength).arg(configureOpenClaw));
        onProgress(QStringLiteral("Loading ") + modelId);
        return setup;
    }
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() override { return loaded; }

    // Both stages succeed by default, so a test sets just the stage that is to fail. The worker
    // reads these fields without a lock, so they have to be set before the repair starts.
    StepResult repair = StepResult::ok(QStringLiteral("Runtime repaired"));
    StepResult setup = StepResult::ok(QStringLiteral("Model loaded"));
    std::optional<LoadedLMStudioModel> loaded;
    std::atomic<int> repairs = 0;
    QStringList setups; // read after the worker is done
    bool gated = false;
    // Starts with nothing to acquire, so a gated repair blocks until the test calls release(). One
    // release lets one repair through.
    QSemaphore gate;
};

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Members are built in the order declared and destroyed in reverse, so the fake `lms` and the
// actions exist before `world` and outlast it. The actions are shared with the models controller,
// which lets a test change the outcomes between two repairs.
class ChatLMStudioRepairState : public ControllerFixture
{
protected:
    ChatLMStudioRepairState()
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
        world.models().lmStudioRepairActions = actions;
    }
    // With a model selected, both flags are up when the call returns, so the wait can't end before
    // the work has begun. A timeout in ASSERT_TRUE leaves this helper, not the test that called
    // it.
    void repairToEnd()
    {
        world.models().repairLMStudioRuntimeFromChat();
        ASSERT_TRUE(waitUntil([this] { return !world.localModels().localLMStudioSetupInProgress() && !world.localModels().localLMStudioRepairInProgress(); }));
        settle();
    }
    int notices(const QString &text) const
    {
        return int(std::count_if(world.chat.chatMessages().cbegin(), world.chat.chatMessages().cend(),
                                 [&text](const ChatMessage &message) { return message.text == text; }));
    }

    FakeLMStudio lmStudio;
    std::shared_ptr<FixedRepairActions> actions = std::make_shared<FixedRepairActions>();
    ChatWorld world;
};

TEST_F(ChatLMStudioRepairState, ALoadedModelUnderAnotherKeyBecomesTheChatModel)
{
    actions->loaded = LoadedLMStudioModel{QStringLiteral("gemma"), QStringLiteral("google/gemma-4-e2b"), 8192};
    lmStudio.showLoaded(QStringLiteral("google/gemma-4-e2b"), QStringLiteral("8192"));
    // The selection asks for qwen while the actions and the fake `lms` report gemma as loaded, so
    // the checks at the end can tell a model taken from the request from one taken from the
    // engine. The "lmstudio/" prefix is dropped here: the bare key is read back below.
    world.localModels().setSelectedLocalLMStudioModel(QStringLiteral("lmstudio/qwen/qwen3-4b"));
    world.chat.chatGatewayPrepared = true;
    world.models().repairLMStudioRuntimeFromChat();
    // Checked before any wait, so the flags, the mode and both status texts must be set by the
    // call itself, not by the worker's result.
    EXPECT_TRUE(world.localModels().localLMStudioRepairInProgress());
    EXPECT_TRUE(world.localModels().localLMStudioSetupInProgress());
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Local);
    EXPECT_EQ(world.localModels().selectedLocalLMStudioModel(), QStringLiteral("qwen/qwen3-4b"));
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("Repairing LM Studio runtime..."));
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Repairing LM Studio..."));
    world.models().repairLMStudioRuntimeFromChat(); // a second press while it runs
    ASSERT_TRUE(waitUntil([this] { return !world.localModels().localLMStudioSetupInProgress(); }));
    settle();

    EXPECT_EQ(actions->repairs, 1);
    // The repair asks for a context of 32768, but the loaded model reports 8192, and the active
    // context checked below follows the report.
    EXPECT_EQ(actions->setups, QStringList{QStringLiteral("qwen/qwen3-4b 32768 1")});
    EXPECT_EQ(world.localModels().localLMStudioSetupLog(), QStringLiteral("• Repairing LM Studio runtime for qwen/qwen3-4b\n• Runtime repaired\n"
                                                                          "• Loading qwen/qwen3-4b"));
    EXPECT_EQ(world.core().currentModel(), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(world.localModels().activeLocalLMStudioContext(), 8192);
    EXPECT_EQ(world.models().selectedChatResponseMode(), ResponseMode::Local);
    EXPECT_EQ(preferences().get(ModelsController::chatSelectedModelKey), QStringLiteral("lmstudio/google/gemma-4-e2b"));
    EXPECT_EQ(preferences().get(ModelsController::chatResponseModeKey), QStringLiteral("Local"));
    EXPECT_FALSE(world.chat.chatGatewayPrepared);
    EXPECT_FALSE(world.localModels().localLMStudioRepairInProgress());
    EXPECT_FALSE(world.models().localLMStudioSetupRequestID);
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Ready"));
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("LM Studio repaired and ready with google/gemma-4-e2b"));
    EXPECT_EQ(world.chat.chatMessages().last().text, QStringLiteral("LM Studio repaired and local model ready: google/gemma-4-e2b."));
}

TEST_F(ChatLMStudioRepairState, FailuresPostTheirNoticeOnce)
{
    world.localModels().setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    actions->setup = StepResult::fail(QStringLiteral("Load refused"));
    repairToEnd();
    repairToEnd();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Needs setup"));
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("Load refused"));
    EXPECT_EQ(notices(QStringLiteral("LM Studio repair finished, but local setup failed: Load refused")), 1);

    // A failed repair ends the run before the setup stage. Hence the counts below: four presses
    // give 4 repairs, and the first two alone reach the setup.
    actions->repair = StepResult::fail(QStringLiteral("Runtime damaged"));
    repairToEnd();
    repairToEnd();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Error"));
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("Runtime damaged"));
    EXPECT_EQ(notices(QStringLiteral("I couldn’t repair LM Studio automatically: Runtime damaged")), 1);
    EXPECT_EQ(actions->repairs, 4);
    EXPECT_EQ(actions->setups.size(), 2);
}

TEST_F(ChatLMStudioRepairState, WithoutAModelNothingRuns)
{
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = "You have 0 models\n"});
    world.localModels().setSelectedLocalLMStudioModel(QString());
    world.models().repairLMStudioRuntimeFromChat();
    // This call must not start a listing of its own: the single `ls` counted below covers both
    // presses.
    world.models().repairLMStudioRuntimeFromChat(); // while LM Studio is asked for its models
    ASSERT_TRUE(waitUntil([this] { return world.chat.chatStatus() == QLatin1String("Needs setup"); }));
    settle();
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("No local model found in LM Studio"));
    EXPECT_FALSE(world.localModels().localLMStudioRepairInProgress());
    EXPECT_FALSE(world.localModels().localLMStudioSetupInProgress());
    EXPECT_EQ(actions->repairs, 0);
    EXPECT_EQ(lmStudio.lmsCalls().count(QStringLiteral("ls")), 1);

    // With models listed, the refresh picks one and the repair goes on with it.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = fixtureBytes(QStringLiteral("lmstudio/ls.txt"))});
    repairToEnd();
    EXPECT_EQ(actions->repairs, 1);
    ASSERT_EQ(actions->setups.size(), 1);
    // An entry reads "model context flag", so its first word is the model. The test leaves open
    // which model is picked, as long as it was listed.
    EXPECT_TRUE(world.localModels().localLMStudioModels().contains(actions->setups.first().section(QLatin1Char(' '), 0, 0)));
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Ready"));
}

TEST_F(ChatLMStudioRepairState, ASupersededRunChangesNothing)
{
    actions->gated = true;
    world.localModels().setSelectedLocalLMStudioModel(QStringLiteral("qwen/qwen3-4b"));
    world.models().repairLMStudioRuntimeFromChat();
    // The held repair was started under the previous ID, so from here on its results no longer
    // match the current request and must be dropped.
    world.models().localLMStudioSetupRequestID = QUuid::createUuid(); // another run took over
    const qsizetype messages = world.chat.chatMessages().size();
    actions->gate.release();
    settle();
    // Once the pool is done, `setups` can be read without a race; the settle() after it gives late
    // results time to arrive, so that the checks would notice them.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_EQ(actions->setups.size(), 1); // the work itself went on
    // The flag belongs to the newer run by now, so the old one must not lower it. The log likewise
    // keeps its first bullet, without the two that a finished run adds.
    EXPECT_TRUE(world.localModels().localLMStudioRepairInProgress());
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Repairing LM Studio..."));
    EXPECT_EQ(world.localModels().localLMStudioSetupStatus(), QStringLiteral("Repairing LM Studio runtime..."));
    EXPECT_EQ(world.localModels().localLMStudioSetupLog(), QStringLiteral("• Repairing LM Studio runtime for qwen/qwen3-4b"));
    EXPECT_EQ(world.chat.chatMessages().size(), messages);
}
