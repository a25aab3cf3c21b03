// A chat turn end to end in the chat controller: a fake openclaw answers the runs, a scripted engine
// the gateway, model access, plugin and runtime repairs.
#include "chat/ChatWorld.h"
#include "shell/ScriptedTurnActions.h"
#include "support/ControllerFixture.h"

#include "developer/DeveloperController.h"
#include "engine/GatewayStatusService.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <atomic>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The reply names another model than the tests ask for, so a check can tell what was reported from
// what was requested. Provider and model are joined to "lmstudio/stub/qm-test" where the chat
// shows them.
const QByteArray answer = R"({"result":{"payloads":[{"text":"Stub says hi"}],"meta":{"agentMeta":{"provider":"lmstudio",
"model":"stub/qm-test","usage":{"input":31,"output":4,"total":35}}}}})";
// Output that makes the turn try a recovery of the OpenClaw runtime before it runs again.
const QByteArray brokenRuntime = "Error [ERR_MODULE_NOT_FOUND]: Cannot find module '/x/openclaw/dist/a.js'";

} // namespace

// The turn runs on a worker while the test's thread pumps events. A test therefore sends, waits
// with finished() for the chat to be free, and waits with workerDone() as well before it checks
// anything the worker does last.
class ChatTurnState : public ControllerFixture
{
protected:
    ChatTurnState()
    {
        // Goes before any send, so that the fake openclaw is the one found on the PATH.
        bin.putFirstOnPath();
        // Hands out the shared pointer itself. A running worker holds its own reference, and
        // workerDone() counts on that.
        world.chat.chatTurnActions = [this] { return actions; };
        world.models().setInferenceMode(ModelsController::InferenceMode::Cloud);
        world.models().setSelectedChatResponseMode(ModelsController::ChatResponseMode::Cloud);
        world.models().setSelectedChatModel(u"openrouter/openai/gpt-5.4-mini"_s);
        world.core().setOpenclawInstalledVersion(u"2026.9.6"_s);
        // The chat does not start empty. Tests count and index from here, so they do not depend on
        // how many messages the welcome takes.
        initial = world.chat.chatMessages().size();
    }

    // Takes the composer's way, as a user does, and returns while the turn is still running,
    // unless the chat refuses it or answers by itself.
    void send(const QString &text = u"Hello there"_s)
    {
        world.chat.setChatInput(text);
        world.chat.sendChatComposerMessage();
    }
    // The chat being free again does not mean the worker has ended: it may still have its prompt
    // file to delete.
    bool finished() { return waitUntil([this] { return !world.chat.chatIsSending(); }); }
    // The turn's worker has let go of the engine: it has ended.
    bool workerDone() { return waitUntil([this] { return actions.use_count() == 1; }); }
    QStringList roles()
    {
        QStringList list;
        for (const ChatMessage &m : world.chat.chatMessages().mid(initial)) // after the welcome
            list << m.role;
        return list;
    }
    QString lastText() { return world.chat.chatMessages().constLast().text; }
    // The prompt file of the last run (the temporary folder is shared with parallel tests).
    QString lastPromptFile()
    {
        // Needs at least one recorded call, since last() must not be used on an empty list.
        const QStringList arguments = openclaw.calls().last().arguments;
        return arguments.value(arguments.indexOf(u"--message-file"_s) + 1);
    }

    // The fixture keeps one reference for itself, so a use count of 1 means that no turn holds the
    // engine.
    std::shared_ptr<ScriptedTurnActions> actions = std::make_shared<ScriptedTurnActions>();
    FakeToolFolder bin;
    // A reference into bin, which therefore has to be declared before it.
    FakeTool &openclaw = bin.tool(u"openclaw"_s);
    // Declared after the engine and the fake tools, so it is destroyed before them.
    ChatWorld world;
    qsizetype initial = 0;
};

TEST_F(ChatTurnState, RefusalsAreSilentAndKeepTheComposer)
{
    // Each entry puts one obstacle in the way of a send. The first does nothing, because its
    // obstacle is the text itself: index 0 sends only white space, the others a plain "Hi".
    const QList<std::function<void(ChatWorld &)>> blockers = {
        [](ChatWorld &) {},
        [](ChatWorld &w) { w.core().setIsRunning(true); },
        [](ChatWorld &w) { w.models().setModeSwitchInProgress(true); },
        [](ChatWorld &w) { w.chat.setChatIsSending(true); },
    };
    for (qsizetype index = 0; index < blockers.size(); ++index) {
        ChatWorld fresh;
        const qsizetype before = fresh.chat.chatMessages().size();
        blockers[index](fresh);
        const QString text = index == 0 ? u" \n\t "_s : u"Hi"_s;
        fresh.chat.setChatInput(text);
        fresh.chat.sendChatComposerMessage();
        // A refused send leaves no trace: the text is not trimmed or cleared, no message is added
        // and the status does not change.
        EXPECT_EQ(fresh.chat.chatInput(), text) << index;
        EXPECT_EQ(fresh.chat.chatMessages().size(), before) << index;
        EXPECT_EQ(fresh.chat.chatStatus(), u"Ready"_s) << index;
    }
    // The lock is given back only after send() returns, so a send that waited for it would hang
    // here. It has to try the lock and refuse.
    OpenClawRuntimeMaintenance::lock().lock();
    send();
    OpenClawRuntimeMaintenance::lock().unlock();
    EXPECT_EQ(world.chat.chatInput(), u"Hello there"_s);
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(ChatTurnState, AnswersWithModelMetricsAndUsage)
{
    openclaw.reply({.output = answer});
    send();
    // Checked before any event is processed: the composer is emptied and the status set within the
    // send itself, not by the worker.
    EXPECT_EQ(world.chat.chatInput(), QString());
    EXPECT_EQ(world.chat.chatStatus(), u"Thinking..."_s);
    ASSERT_TRUE(finished());
    EXPECT_EQ(roles(), (QStringList{u"user"_s, u"assistant"_s}));
    const ChatMessage reply = world.chat.chatMessages().constLast();
    EXPECT_EQ(reply.text, u"Stub says hi"_s);
    EXPECT_EQ(reply.modelName, u"lmstudio/stub/qm-test"_s);
    // Only the end is compared, as the part before it is not fixed here. The token figures are
    // those of the reply, 31, 4 and 35.
    EXPECT_TRUE(reply.metadata->endsWith(u" \u2022 limit 420s \u2022 thinking medium \u2022 in 31t \u2022 out 4t \u2022 total 35t"_s))
        << reply.metadata->toStdString();
    // The current model follows what the reply reports, not the openrouter model that was asked
    // for.
    EXPECT_EQ(world.core().currentModel(), u"lmstudio/stub/qm-test"_s);
    ASSERT_FALSE(world.usage.isEmpty());
    EXPECT_EQ(world.usage.first().total, 35);
    EXPECT_EQ(world.chat.chatStatus(), u"Ready"_s);
    // The prompt file is deleted by the worker at its end, so looking for it right after
    // finished() could come too early.
    ASSERT_TRUE(workerDone());
    EXPECT_TRUE(lastPromptFile().contains(u"/quillmere-chat-message-"_s));
    EXPECT_FALSE(QFileInfo::exists(lastPromptFile())) << "deleted after the last step";

    const QStringList arguments = openclaw.calls().first().arguments;
    // Places 3 and 4 hold --message-file and its path, which differs from run to run. They are
    // left out here, and the path is checked through lastPromptFile().
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{u"agent"_s, u"--session-id"_s}));
    EXPECT_TRUE(arguments[2].startsWith(world.chat.activeChatSessionID() + u"-turn-"_s));
    EXPECT_EQ(arguments.mid(5), (QStringList{u"--json"_s, u"--timeout"_s, u"420"_s, u"--agent"_s, u"main"_s, u"--model"_s,
                                             u"openrouter/openai/gpt-5.4-mini"_s, u"--thinking"_s, u"medium"_s}));
    // Allowing the model is the first engine call of a turn, which is why the repair tests skip
    // one entry with mid(1).
    EXPECT_EQ(actions->callList(), (QStringList{u"allow openrouter/openai/gpt-5.4-mini"_s}));
    EXPECT_EQ(actions->gatewayUpdates, (QList<bool>{false}));
}

// A reply counts as the gateway's answer from when it came, not from when the turn was asked: after a
// long turn the next one is still sent without a status first. The fake answers only once the
// turn has run for a while.
TEST_F(ChatTurnState, AReplyIsAFreshAnswerOfTheGatewayHoweverLongTheTurnTook)
{
    using Clock = GatewayStatusService::Clock;
    // The fake holds back its answer until this file exists, so the test decides when the reply
    // comes.
    const QString gate = home.path() + u"/turn-may-answer"_s;
    openclaw.reply({.output = answer, .holdUntil = gate});
    send();
    // The fake must have been started before the wait begins, or the two seconds would not be part
    // of the run.
    ASSERT_TRUE(waitUntil([this] { return !openclaw.calls().isEmpty(); }));
    // Longer than the one second of slack in the check below. With a shorter wait, a time taken
    // when the turn was asked would pass as well.
    std::this_thread::sleep_for(2s);
    // Taken before the gate opens, so the real reply can only be later than this and always falls
    // within the window.
    const Clock::time_point replied = Clock::now();
    // Opening the file for writing creates it, and that alone lets the fake answer.
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(finished());
    ASSERT_EQ(lastText(), u"Stub says hi"_s);
    // Healthy within a window reaching back to the reply (and a second more), though the turn was
    // asked two seconds before it.
    const auto sinceReply = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - replied);
    EXPECT_TRUE(GatewayStatusService::shared().recentlyHealthy(GatewayStatusService::currentKey(), sinceReply + 1s));
}

TEST_F(ChatTurnState, PromptBlocksComeInOrderWithTheirTexts)
{
    // The prompt goes in a private file, read here while the fake waits at its gate (the file is
    // deleted once the turn ends).
    const QString gate = home.path() + u"/turn-may-answer"_s;
    openclaw.reply({.output = answer, .holdUntil = gate});
    world.models().setSelectedChatResponseMode(ModelsController::ChatResponseMode::Fast);
    // Without memory the prompt holds just the mode block, the message and the image, and can be
    // compared as a whole.
    world.chat.setChatMemoryEnabled(false);
    // The path is trimmed, both in the prompt and in the stored message, while the spaces around
    // the message text below are kept.
    world.chat.setChatImagePath(u"  /tmp/shot.png "_s);
    send(u"  keep my spaces  "_s);
    ASSERT_TRUE(waitUntil([this] { return !openclaw.calls().isEmpty(); }));
    QFile prompt(lastPromptFile());
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly)) << lastPromptFile().toStdString();
    // Has to be read before the gate opens, as the file may be gone as soon as the run ends.
    const QString sent = QString::fromUtf8(prompt.readAll());
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(finished());
    // The blocks stand in the order mode, message, image, with one blank line between them. The
    // message keeps its two spaces at either end.
    EXPECT_EQ(sent, u"[Quillmere chat mode]\nReply in Fast mode: be concise, prioritize direct next actions, avoid long "
                    u"explanations unless necessary.\n[/Quillmere chat mode]\n\n  keep my spaces  \n\n[Attached image: "
                    u"/tmp/shot.png]"_s);
    EXPECT_EQ(world.chat.chatMessages()[initial].imagePath, u"/tmp/shot.png"_s);
    // The image belongs to the message now. If it stayed in the composer, the next message would
    // carry it too.
    EXPECT_EQ(world.chat.chatImagePath(), QString());
}

// Line breaks typed after the last line (Return, then the send key) are neither sent nor stored;
// those between lines, and spaces, stay.
TEST_F(ChatTurnState, TrailingLineBreaksAreNeitherSentNorStored)
{
    const QString gate = home.path() + u"/turn-may-answer"_s;
    openclaw.reply({.output = answer, .holdUntil = gate});
    world.chat.setChatMemoryEnabled(false);
    // The text ends in a space and the breaks \n\r\n. All the breaks go, whichever form they have,
    // but the space before them stays, as do the blank line and the indent in the middle.
    send(u"First line\n\n  second line \n\r\n"_s);
    ASSERT_TRUE(waitUntil([this] { return !openclaw.calls().isEmpty(); }));
    QFile prompt(lastPromptFile());
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly)) << lastPromptFile().toStdString();
    const QString sent = QString::fromUtf8(prompt.readAll());
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(finished());
    // The prompt is compared from the end of the mode block, so this test does not depend on that
    // block's wording.
    EXPECT_TRUE(sent.endsWith(u"[/Quillmere chat mode]\n\nFirst line\n\n  second line "_s)) << sent.toStdString();
    EXPECT_EQ(world.chat.chatMessages()[initial].text, u"First line\n\n  second line "_s);
}

TEST_F(ChatTurnState, ModelThinkingAndBudgetsFollowTheMode)
{
    using Mode = ModelsController::ChatResponseMode;
    using Backend = ModelsController::InferenceMode;
    struct Case
    {
        Mode mode;
        Backend backend;
        QString selected, model, thinking, timeout;
    };
    // On the cloud backend Fast and Deep use a model of their own and pass over openrouter/x/y.
    // With OAuth the selected model stays, but its prefix openai-codex becomes openai. In the last
    // row the moonshot choice is replaced too.
    const QList<Case> cases = {
        {Mode::Fast, Backend::Cloud, u"openrouter/x/y"_s, u"openrouter/openai/gpt-5.4-mini"_s, u"low"_s, u"60"_s},
        {Mode::Deep, Backend::Cloud, u"openrouter/x/y"_s, u"openrouter/openai/gpt-5.4"_s, u"high"_s, u"600"_s},
        {Mode::Deep, Backend::OAuth, u"openai-codex/gpt-5"_s, u"openai/gpt-5"_s, u"high"_s, u"600"_s},
        {Mode::Cloud, Backend::Cloud, u"moonshot/kimi-k2.5"_s, u"openrouter/openai/gpt-5.4-mini"_s, u"medium"_s, u"420"_s},
    };
    // Without a call number this reply serves every run, so all four cases get the same answer.
    openclaw.reply({.output = answer});
    for (const Case &c : cases) {
        world.models().setInferenceMode(c.backend);
        world.models().setSelectedChatResponseMode(c.mode);
        world.models().setSelectedChatModel(c.selected);
        send();
        // Each turn must be over before the next send, because a send while the chat is busy is
        // refused without a word.
        ASSERT_TRUE(finished());
        const QStringList arguments = openclaw.calls().last().arguments;
        EXPECT_EQ(arguments[arguments.indexOf(u"--model"_s) + 1], c.model) << c.selected.toStdString();
        EXPECT_EQ(arguments[arguments.indexOf(u"--thinking"_s) + 1], c.thinking) << c.selected.toStdString();
        EXPECT_EQ(arguments[arguments.indexOf(u"--timeout"_s) + 1], c.timeout) << c.selected.toStdString();
    }

    struct Budget
    {
        Mode mode;
        bool developer, simple;
        std::optional<int> override;
        int timeout, budget;
    };
    // An override wins over the mode, and a simple edit over Deep and developer: 60 instead of
    // 840. The process gets 120 seconds more than the agent, within 90 and 900: 420 gives 540, 840
    // gives 900 rather than 960, and -200 gives 90 rather than -80. The timeout itself is not
    // bounded, so -200 comes back as it is.
    for (const Budget &b : QList<Budget>{{Mode::Fast, false, false, {}, 60, 180},
                                         {Mode::Local, false, false, {}, 420, 540},
                                         {Mode::Fast, true, false, {}, 180, 300},
                                         {Mode::Deep, true, false, {}, 840, 900},
                                         {Mode::Deep, true, true, {}, 60, 180},
                                         {Mode::Fast, false, false, 840, 840, 900},
                                         {Mode::Cloud, false, false, -200, -200, 90}}) {
        const int timeout = ChatController::chatAgentTimeout(b.mode, b.developer, b.simple, b.override);
        EXPECT_EQ(timeout, b.timeout);
        EXPECT_EQ(ChatController::chatProcessBudget(timeout), b.budget);
    }
}

TEST_F(ChatTurnState, LocalAnswersCallNoModel)
{
    world.models().setSelectedChatResponseMode(ModelsController::ChatResponseMode::Local);
    world.localModels().setLocalLMStudioModels({u"qwen/qwen3-4b"_s});
    world.models().setSelectedChatModel(u"qwen/qwen3-4b"_s);
    // Says that a setup is under way, which is enough for the chat to answer by itself.
    world.localModels().setLocalLMStudioSetupInProgress(true);
    send();
    // There is no wait before this check: the answer is in the transcript when the send returns,
    // and the chat is free for another one.
    EXPECT_EQ(lastText(), u"Local model setup is already running. Send again when the status is Ready."_s);
    EXPECT_EQ(world.chat.chatMessages().constLast().metadata, u"local setup \u2022 no model call"_s);
    EXPECT_EQ(world.chat.chatStatus(), u"Setting up local model..."_s);
    EXPECT_FALSE(world.chat.chatIsSending());
}

// A local chat model whose key is a name for people, not LM Studio's key, is set up by no send:
// each says what the user can do, and the local picker keeps the model it can set up.
TEST_F(ChatTurnState, ALocalModelThatIsNoModelKeySaysWhatToDoAtEverySend)
{
    world.models().setSelectedChatResponseMode(ModelsController::ChatResponseMode::Local);
    settle(); // the mode's own LM Studio listing, which finds none here, comes first
    // Set only after settle(), since the listing started by the mode change would otherwise
    // replace this model with its own empty result.
    world.localModels().setLocalLMStudioModels({u"stub/qm-test"_s});
    world.localModels().setSelectedLocalLMStudioModel(u"stub/qm-test"_s);
    world.models().setSelectedChatModel(u"lmstudio/Qwen 3.5 9B Q4_K_M"_s);
    // The send is repeated because a failed one must leave nothing behind that changes the next:
    // no setup marked as running, no other local model selected and no different answer.
    for (int round = 0; round < 3; ++round) {
        send();
        EXPECT_EQ(lastText(), u"Local setup failed for OpenClaw Chat: The local model identifier is invalid and was not "
                              u"executed. Choose a model in the model picker, then send again."_s);
        EXPECT_EQ(world.chat.chatStatus(), u"Needs setup"_s);
        EXPECT_FALSE(world.chat.chatIsSending());
        EXPECT_FALSE(world.localModels().localLMStudioSetupInProgress());
        EXPECT_EQ(world.localModels().selectedLocalLMStudioModel(), u"stub/qm-test"_s);
    }
    // Each of the three rounds leaves a question and its answer, so a repeated message is not
    // dropped.
    EXPECT_EQ(roles(), (QStringList{u"user"_s, u"assistant"_s, u"user"_s, u"assistant"_s, u"user"_s, u"assistant"_s}));
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(ChatTurnState, TheQuickColourEditWalksTheProjectOffTheUIThread)
{
    // The edit holds its worker until the test lets it go: the window goes on meanwhile.
    QSemaphore release;
    // Written by the edit's worker and read by the test's thread, hence atomic.
    std::atomic<bool> walkedOnMainThread = false;
    // Six files, because the answer names only the first five and counts the rest. The hook reads
    // this variable through a reference, so it may change only while no walk is running.
    std::optional<ChatController::QuickDeveloperEditResult> outcome = ChatController::QuickDeveloperEditResult{
        u"Ocean"_s, {u"a.css"_s, u"b.css"_s, u"c.css"_s, u"d.css"_s, u"e.css"_s, u"f.css"_s}};
    DeveloperController developer(world.core(), world.chat, world.models(), world.localModels(), {});
    // The workspace fills the chat's hooks as it is made; the edit's are this test's.
    world.chat.chatNeighbourHooks.isSimpleDeveloperEdit = [](const QString &) { return true; };
    world.chat.chatNeighbourHooks.applyQuickDeveloperColorEdit = [&](const QString &, const QString &) {
        walkedOnMainThread = QThread::currentThread() == qApp->thread();
        // The limit of five seconds turns a walk on the UI thread into a failed check instead of a
        // test that never ends.
        release.tryAcquire(1, 5000); // on the UI thread it would hold the window this long
        return outcome;
    };
    developer.ensureDeveloperChatSession();
    developer.setDeveloperProjectPath(bin.path()); // the agent runs in the project folder
    const auto sendDeveloper = [this, &developer] {
        world.chat.setDeveloperInput(u"make it blue"_s);
        world.chat.sendChatMessage(developer.activeDeveloperChatSessionID(), true);
    };

    // The first round lets the walk finish. Until it does, the chat counts as busy and the user's
    // message is the last one.
    sendDeveloper();
    EXPECT_TRUE(world.chat.chatIsSending()) << "the walk holds the pipeline";
    EXPECT_EQ(developer.developerChatMessages().constLast().role, u"user"_s);
    release.release();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(walkedOnMainThread);
    // The first five names are listed, and the sixth becomes "and 1 more".
    EXPECT_EQ(developer.developerChatMessages().constLast().text,
              u"Applied the Ocean theme directly in 6 files: a.css, b.css, c.css, d.css, e.css and 1 more."_s);
    EXPECT_EQ(developer.developerPreviewStatus(), u"Quick edit applied. Run preview to view it."_s);
    EXPECT_EQ(world.chat.chatStatus(), u"Ready"_s);
    EXPECT_TRUE(openclaw.calls().isEmpty());

    // Stopped during the walk: its late answer adds nothing.
    sendDeveloper();
    // The walk is still held by the semaphore here, so the stop comes before its result.
    world.chat.stopChatGeneration();
    // Counted after the stop, so whatever the stop itself adds is included and only a late answer
    // could change the number.
    const qsizetype afterStop = developer.developerChatMessages().size();
    release.release();
    // Once the pool is idle the late result has been handed over. Events are then processed twice,
    // so that a delivery which queues another is seen through before the messages are counted.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(developer.developerChatMessages().size(), afterStop);
    EXPECT_FALSE(world.chat.chatIsSending());

    // Nothing changed on disk: the request goes on to the model.
    outcome.reset();
    openclaw.reply({.output = answer});
    sendDeveloper();
    // The model may be called only after the walk has come back without a result, so this release
    // has to come before the wait for a call.
    release.release();
    ASSERT_TRUE(waitUntil([this] { return !openclaw.calls().isEmpty(); }));
    ASSERT_TRUE(finished());
    EXPECT_EQ(developer.developerChatMessages().constLast().text, u"Stub says hi"_s);
}

TEST_F(ChatTurnState, AnOverrideLeavesTheComposerAlone)
{
    openclaw.reply({.output = answer});
    // A draft with an image stands in the composer while a message from elsewhere is sent. Both
    // must still be there when the turn is over.
    world.chat.setChatInput(u"draft"_s);
    world.chat.setChatImagePath(u"/tmp/draft.png"_s);
    world.chat.sendChatMessage(world.chat.activeChatSessionID(), false, u"goal planning prompt"_s, std::nullopt, false,
                               u"goal-session"_s, 840, u"planner"_s);
    ASSERT_TRUE(finished());
    EXPECT_EQ(world.chat.chatInput(), u"draft"_s);
    EXPECT_EQ(world.chat.chatImagePath(), u"/tmp/draft.png"_s);
    const QStringList arguments = openclaw.calls().last().arguments;
    // A session id that is passed in is used as it is, without the "-turn-" ending that a composer
    // message gets.
    EXPECT_EQ(arguments[2], u"goal-session"_s);
    EXPECT_EQ(arguments[arguments.indexOf(u"--agent"_s) + 1], u"planner"_s);
    EXPECT_EQ(arguments[arguments.indexOf(u"--timeout"_s) + 1], u"840"_s);
    // The text passed in does not show up as a user message, only its answer does.
    EXPECT_EQ(roles(), (QStringList{u"assistant"_s}));
}

TEST_F(ChatTurnState, FailuresBeforeAnyRunEndTheTurnWithTheirMessage)
{
    // The step's own message is kept in full. It follows the chat's sentence in the transcript and
    // also goes into the health log.
    actions->gateway = StepResult::fail(u"Another OpenClaw maintenance operation is running. No request was sent."_s);
    send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(lastText(), u"Gateway is not ready. Your message was not sent.\n\nAnother OpenClaw maintenance operation is "
                          u"running. No request was sent."_s);
    EXPECT_EQ(world.chat.chatStatus(), u"Gateway needs attention"_s);
    EXPECT_TRUE(world.core().healthLogs().contains(u"\nBefore sending: Another OpenClaw"_s));

    // The gateway is fine again, so this turn fails at the model access instead. That message is
    // shown bare, and the status is a plain "Error" rather than the gateway's own.
    actions->gateway = StepResult::ok(u"ok"_s);
    actions->access = StepResult::fail(u"Failed to update model allowlist: read-only"_s);
    send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(lastText(), u"Failed to update model allowlist: read-only"_s);
    EXPECT_EQ(world.chat.chatStatus(), u"Error"_s);
    EXPECT_TRUE(openclaw.calls().isEmpty());
    EXPECT_EQ(roles(), (QStringList{u"user"_s, u"error"_s, u"user"_s, u"error"_s})) << "the user's messages stay";
}

// The chat built by hand, beside a model choice of its own: it runs on the model
// chosen there, what it reports to Home goes through its table and its core, and a turn whose
// controller is gone reports nothing.
TEST_F(ChatTurnState, AControllerOfItsOwnRunsOnTheModelChoiceItIsGivenAndReachesHomeThroughItsTable)
{
    // Usage and health reports go into one list, so comparing it whole also shows that no other
    // report came.
    QStringList seen;
    ChatController::Dependencies table;
    // A figure that is absent is written as -1, which tells it apart from a reported 0.
    table.recordModelUsage = [&seen](const QString &model, std::optional<qint64> input, std::optional<qint64> output,
                                     std::optional<qint64> total) {
        seen << u"usage %1 %2/%3/%4"_s.arg(model).arg(input.value_or(-1)).arg(output.value_or(-1)).arg(total.value_or(-1));
    };
    ApplicationCore core(nullptr);
    core.setOpenclawInstalledVersion(u"2026.9.6"_s);
    QObject::connect(&core, &ApplicationCore::healthLogsChanged, [&seen, &core] { seen << u"health "_s + core.healthLogs().trimmed(); });
    // The model choice beside it tells nobody anything here.
    LocalModelsController localModels(core, {.cloudLikeInference = [] { return true; },
                                             .recommendationWorkload = [] { return LocalModelWorkload::Automatic; }});
    // These do nothing, so that whatever reaches the list comes from the chat and not from the
    // model choice.
    ModelsController models(core, localModels,
                            {.setChatStatus = [](const QString &) {},
                             .appendChatSystemMessageOnce = [](const QString &) {},
                             .postApplicationMessage = [](const ModelsController::ApplicationMessage &) {},
                             .refreshControlCenter = [](std::function<void()>) {},
                             .selectedControlModel = [] { return QString(); }});
    models.setInferenceMode(ModelsController::InferenceMode::Cloud);
    models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Cloud);
    models.setSelectedChatModel(u"openrouter/openai/gpt-5.4"_s);
    // Held by pointer because the test destroys it in the middle of a turn further down.
    auto chat = std::make_unique<ChatController>(core, models, localModels, ChatDeveloperWorkspace(), table);
    DeveloperController developer(core, *chat, models, localModels, {});
    chat->chatTurnActions = [this] { return actions; };
    const auto sendHere = [&chat] {
        chat->setChatInput(u"Hello there"_s);
        chat->sendChatComposerMessage();
        return waitUntil([&chat] { return !chat->chatIsSending(); });
    };

    openclaw.reply({.output = answer});
    ASSERT_TRUE(sendHere());
    EXPECT_EQ(chat->chatMessages().constLast().text, u"Stub says hi"_s);
    EXPECT_TRUE(openclaw.calls().first().arguments.contains(u"openrouter/openai/gpt-5.4"_s)) << "the model choice's model";
    // A turn that succeeds reports its usage once, under the replying model's name, and writes
    // nothing to the health log.
    EXPECT_EQ(seen, QStringList{u"usage lmstudio/stub/qm-test 31/4/35"_s});

    seen.clear();
    actions->gateway = StepResult::fail(u"Gateway down"_s);
    ASSERT_TRUE(sendHere());
    EXPECT_EQ(seen, QStringList{u"health Before sending: Gateway down"_s});

    // The controller goes away while its turn waits for the gateway: the worker ends without a word.
    seen.clear();
    actions->gateway = StepResult::ok(u"ok"_s);
    // Holds the worker at the gateway step until the gate is released.
    actions->gated = true;
    chat->setChatInput(u"Hello again"_s);
    chat->sendChatComposerMessage();
    // The worker must already have taken its engine. Otherwise the controller could be gone before
    // the turn had begun, and the test would show nothing.
    ASSERT_TRUE(waitUntil([this] { return actions.use_count() > 1; })) << "the turn's worker holds the engine";
    chat.reset();
    // Only now can the worker go on, and it finds its controller gone.
    actions->gate.release();
    ASSERT_TRUE(workerDone());
    // Runs whatever the worker may have queued, so that a late report would reach the list before
    // it is compared.
    settle();
    EXPECT_EQ(seen, QStringList());
    // The one call is that of the first turn. The second failed at the gateway and the third lost
    // its controller there.
    EXPECT_EQ(openclaw.calls().size(), 1) << "no run after the controller was gone";
}

TEST_F(ChatTurnState, RetriesThinkingThenModelThenFails)
{
    // Every run gives this output with both complaints, so the order of the runs shows which one
    // is dealt with first.
    openclaw.reply({.output = "Thinking level \"medium\" is not supported; error: unknown option '--model'", .exitCode = 1});
    send();
    ASSERT_TRUE(finished());
    const QList<FakeCall> calls = openclaw.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[0].arguments.contains(u"medium"_s));
    // Thinking is switched off first and the model kept. Only the third run leaves out --model,
    // and it keeps thinking off. After that neither remedy is left, and the turn fails.
    EXPECT_TRUE(calls[1].arguments.contains(u"off"_s) && calls[1].arguments.contains(u"--model"_s));
    EXPECT_TRUE(calls[2].arguments.contains(u"off"_s) && !calls[2].arguments.contains(u"--model"_s));
    EXPECT_EQ(roles().constLast(), u"error"_s);
    EXPECT_TRUE(world.chat.chatMessages().constLast().metadata->contains(u"thinking off"_s));
    // Failed runs add nothing to the usage.
    EXPECT_TRUE(world.usage.isEmpty());
}

TEST_F(ChatTurnState, RepairsThePluginAndTheRuntimeThenAnswers)
{
    // The numbered replies serve the first and the second run, and the one without a number serves
    // any after them. So each run meets another trouble, and the third succeeds.
    openclaw.reply({.call = 1}, {.output = "plugin load failed: whatsapp at ~/.openclaw/extensions/whatsapp", .exitCode = 1});
    openclaw.reply({.call = 2}, {.output = brokenRuntime, .exitCode = 1});
    openclaw.reply({.output = answer});
    actions->plugin = StepResult::ok(u"Disabled broken global plugin: whatsapp"_s);
    actions->recoveries = {StepResult::ok(u"OpenClaw Gateway refreshed and verified"_s)};
    send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(openclaw.calls().size(), 3);
    // The first entry, allowing the model, is left out. The repairs come in the order in which the
    // runs failed.
    EXPECT_EQ(actions->callList().mid(1), (QStringList{u"plugin whatsapp"_s, u"recover 0 0"_s}));
    const QList<ChatMessage> messages = world.chat.chatMessages().mid(initial);
    // The user's message, one notice for each repair, and the answer, which comes last.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[1].text.startsWith(u"I found and disabled an outdated global WhatsApp plugin"_s));
    EXPECT_EQ(messages[2].text, u"OpenClaw stopped responding. Quillmere refreshed the Gateway and retried automatically."_s);
    EXPECT_EQ(messages[2].modelName, u"Quillmere"_s);
    EXPECT_EQ(messages[3].text, u"Stub says hi"_s);
}

TEST_F(ChatTurnState, MakesAtMostSixRuns)
{
    // All four complaints come with every run, so only the limits on the remedies can end the
    // turn. The first run is followed by one each for thinking, model and plugin and by two
    // recoveries: 1 + 3 + 2 = 6.
    openclaw.reply({.output = "Thinking level x not supported; unknown option '--model'; plugin load failed: whatsapp "
                              "~/.openclaw/extensions/whatsapp; " + brokenRuntime,
                    .exitCode = 1});
    actions->plugin = StepResult::ok(u"Disabled"_s);
    // One result for each of the two recoveries the turn may make.
    actions->recoveries = {StepResult::ok(u"refreshed"_s), StepResult::ok(u"reinstalled"_s)};
    send();
    ASSERT_TRUE(finished());
    EXPECT_EQ(openclaw.calls().size(), 6);
    EXPECT_EQ(actions->callList().mid(1), (QStringList{u"plugin whatsapp"_s, u"recover 0 0"_s, u"recover 1 1"_s}));
    // Although the repairs reported success, no notice of them appears as it does when the turn
    // ends with an answer: only the error follows the user's message.
    EXPECT_EQ(roles(), (QStringList{u"user"_s, u"error"_s}));
}

TEST_F(ChatTurnState, GatewayFailuresCarryTheDiagnostic)
{
    openclaw.reply({.output = "gateway closed (1006 abnormal closure): the run may still be running this turn", .exitCode = 1});
    send();
    ASSERT_TRUE(finished());
    // The diagnostic is added below the error, not put in its place.
    EXPECT_TRUE(lastText().endsWith(u"\n\nQuillmere Gateway diagnostic:\nThe Gateway is reachable now."_s)) << lastText().toStdString();
    // The text with its diagnostic is what gets classified. The added line says the Gateway is
    // reachable, and that must not hide that the message may have been delivered.
    EXPECT_EQ(ChatRecoveryPlan::classify(lastText()).kind, ChatRecoveryKind::deliveryUnknown);
}

TEST_F(ChatTurnState, StopBeforeTheGatewayAnswersEndsTheTurnOnce)
{
    actions->gated = true;
    send();
    // Waits until the worker has come to the gateway step, where the gate holds it, so the stop
    // falls in the middle of the check.
    ASSERT_TRUE(waitUntil([this] { return world.chat.chatStatus() == u"Checking the Gateway used by this chat..."_s; }));
    world.chat.stopChatGeneration();
    // The second stop must not add a second "Generation stopped.", which the roles below would
    // show.
    world.chat.stopChatGeneration();
    // The chat is free at once, while the worker is still held at the gate.
    EXPECT_EQ(world.chat.chatStatus(), u"Ready"_s);
    // Released only after the stop, so the worker gets a good gateway answer for a turn that is
    // already over, and must not start a run.
    actions->gate.release();
    ASSERT_TRUE(workerDone());
    EXPECT_EQ(roles(), (QStringList{u"user"_s, u"assistant"_s}));
    EXPECT_EQ(lastText(), u"Generation stopped."_s);
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(ChatTurnState, StopDuringRetriesLeavesNoProcessAndNoLaterRun)
{
    openclaw.reply({.call = 1}, {.output = "Thinking level medium is not supported", .exitCode = 1});
    // The second run lasts long enough to be stopped while it is alive. Its output would call for
    // a third run without --model, so any later run would be the fault of the stop.
    openclaw.reply({.output = "error: unknown option '--model'", .delay = 30s});
    send();
    // Waits for the pid too, as the call can be seen before it is known. With 0 the kill below
    // would ask about the test's own process group.
    ASSERT_TRUE(waitUntil([this] { return openclaw.calls().size() == 2 && openclaw.calls().last().pid != 0; }));
    world.chat.stopChatGeneration();
    ASSERT_TRUE(workerDone());
    EXPECT_EQ(openclaw.calls().size(), 2);
    const pid_t pid = pid_t(openclaw.calls().last().pid);
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but has
    // not been waited for still counts as existing, so it must be reaped too.
    EXPECT_NE(::kill(pid, 0), 0) << "the stopped run's process is gone";
    EXPECT_EQ(lastText(), u"Generation stopped."_s);
    // A stopped turn deletes its prompt file just as a finished one does.
    EXPECT_FALSE(QFileInfo::exists(lastPromptFile()));
}

TEST_F(ChatTurnState, StopWhileARecoveryRunsOnlySaysSo)
{
    // The state of a running recovery is set by hand, with no turn or worker behind it. What
    // counts is that a message id is marked as being recovered.
    world.chat.setChatIsSending(true);
    world.chat.setChatRecoveryMessageID(QUuid::createUuid());
    world.chat.stopChatGeneration();
    EXPECT_EQ(world.chat.chatStatus(), u"Finishing Gateway recovery safely..."_s);
    // The recovery is not broken off, so the chat stays busy and takes no new message until it is
    // done.
    EXPECT_TRUE(world.chat.chatIsSending());
}
