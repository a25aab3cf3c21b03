// The recovery card's actions under a failed turn and the retry of a message, with scripted
// engine outcomes and a fake openclaw for the turns they send again.
#include "chat/ChatWorld.h"
#include "shell/ScriptedTurnActions.h"
#include "support/ControllerFixture.h"

#include "support/FakeToolFolder.h"

using namespace Qt::StringLiterals;
using Screen = ApplicationCore::Screen;

// The tests drive recovery through two substitutes: the scripted actions answer for repairs, and
// the fake openclaw answers for turns that are sent again. What each of them was asked is
// recorded, so a test can also prove that nothing was called.
class ChatRecoveryState : public ControllerFixture
{
protected:
    ChatRecoveryState()
    {
        // The fake has to come first on the path, or a real openclaw installed on the machine
        // could answer the turns.
        bin.putFirstOnPath();
        // The text inside this payload is what ends up as the assistant's message, which is why
        // the tests look for "Answered again" after a successful resend.
        openclaw.reply({.output = R"({"result":{"payloads":[{"text":"Answered again"}]}})"});
        // The hook reads the member when it is called, so a test can change the scripted results
        // after construction and the next recovery sees them.
        world.chat.chatTurnActions = [this] { return actions; };
        world.models().setSelectedChatModel(u"openrouter/openai/gpt-5.4-mini"_s);
        world.core().goalProcessReset = [this] { ++goalResets; };
        world.chat.chatNeighbourHooks.refreshVersions = [this] { ++versionRefreshes; };
        // An empty hook keeps a recovery from starting a health check that these tests do not
        // follow.
        world.chat.chatNeighbourHooks.runHealthCheck = [] {};
        world.chat.chatNeighbourHooks.updateOpenClawRuntime = [this] { ++updates; };
        world.chat.chatNeighbourHooks.continueDeveloperAfterTimeout = [this](const ChatMessage &m) { continued << m.text; };
    }

    // user A, assistant B, user C, error D with the given error text.
    QList<ChatMessage> conversation(const QString &error)
    {
        // The indexes matter to the tests: messages[1] is the answer B, messages[2] the question C
        // and messages[3] the error to recover from.
        const QList<ChatMessage> messages = {ChatMessage::make(u"user"_s, u"A"_s), ChatMessage::make(u"assistant"_s, u"B"_s),
                                             ChatMessage::make(u"user"_s, u"C"_s), ChatMessage::make(u"error"_s, error)};
        // Replaces the whole discussion, so a test can call this again to start its next case from
        // the same four messages.
        world.chat.setChatMessages(messages);
        return messages;
    }
    QStringList texts()
    {
        QStringList list;
        for (const ChatMessage &m : world.chat.chatMessages())
            list << m.text;
        return list;
    }
    // Both conditions are needed because a recovery may lead on to a new turn: the recovery mark
    // covers the repair and the sending flag covers the turn. Callers assert the result, so a
    // recovery that hangs ends the test.
    bool idle() { return waitUntil([this] { return !world.chat.chatIsSending() && !world.chat.chatRecoveryMessageID(); }); }

    std::shared_ptr<ScriptedTurnActions> actions = std::make_shared<ScriptedTurnActions>();
    FakeToolFolder bin;
    // A reference to the tool held by bin, so bin must stay declared above it: members are
    // initialised in the order of declaration.
    FakeTool &openclaw = bin.tool(u"openclaw"_s);
    ChatWorld world;
    int goalResets = 0, versionRefreshes = 0, updates = 0;
    QStringList continued;
};

// Each refusal is provoked on its own: a message that is not an error, an application already
// running something, and a chat already sending. The checks at the end cover all of them together.
TEST_F(ChatRecoveryState, GuardsLeaveEverythingAsItIs)
{
    const QList<ChatMessage> messages = conversation(u"connect ECONNREFUSED"_s);
    world.core().setScreen(Screen::Chat);
    world.chat.performChatRecovery(messages[1], false); // not an error
    world.core().setIsRunning(true);
    world.chat.performChatRecovery(messages[3], false);
    // Cleared again so that the next calls can be stopped only by the sending flag.
    world.core().setIsRunning(false);
    world.chat.setChatIsSending(true);
    world.chat.performChatRecovery(messages[3], false);
    // Retry has to respect the sending flag as well, or it would remove messages from under the
    // turn in progress.
    world.chat.retryChatMessage(messages[3], false);
    EXPECT_EQ(world.core().screen(), Screen::Chat);
    EXPECT_EQ(texts(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"connect ECONNREFUSED"_s}));
    EXPECT_TRUE(actions->callList().isEmpty());
}

TEST_F(ChatRecoveryState, ScreenKindsMoveTheUserOn)
{
    // Each row holds the error text, the screen the user should land on and the chat status
    // expected afterwards.
    const QList<std::tuple<QString, Screen, QString>> cases = {
        {u"quillmere repair resource missing"_s, Screen::Updates, u"Update or reinstall Quillmere to restore its repair resources"_s},
        {u"status 401"_s, Screen::Models, u"Open Models to finish recovery"_s},
        {u"model is not loaded"_s, Screen::Models, u"Open Models to finish recovery"_s},
        {u"uses newer schema version 9; build supports 7"_s, Screen::Updates, u"Ready"_s},
    };
    for (const auto &[error, screen, status] : cases) {
        // Screen and status are put back for every row, since the row before has moved them and
        // two rows in succession end on Models.
        world.core().setScreen(Screen::Chat);
        world.chat.setChatStatus(u"Ready"_s);
        world.chat.performChatRecovery(ChatMessage::make(u"error"_s, error), false);
        EXPECT_EQ(world.core().screen(), screen) << error.toStdString();
        EXPECT_EQ(world.chat.chatStatus(), status) << error.toStdString();
    }
    // Only the schema row starts the runtime update by itself; the other three just send the user
    // to a screen with a hint in the status.
    EXPECT_EQ(updates, 1);
}

TEST_F(ChatRecoveryState, GatewayRepairReportsEachEnding)
{
    // Each row holds the scripted repair result, the chat status and the last message. A skipped
    // repair is reported like a failed one, and only success adds the advice to check the
    // discussion, because the earlier request may have gone through.
    const QList<std::tuple<StepResult, QString, QString>> cases = {
        {StepResult::ok(u"Gateway verified"_s), u"Ready"_s,
         u"Gateway verified\nCheck the discussion before sending the previous message again."_s},
        {StepResult::skip(u"Nothing to repair"_s), u"Recovery needs attention"_s, u"Nothing to repair"_s},
        {StepResult::fail(u"Gateway failed to start"_s), u"Recovery needs attention"_s, u"Gateway failed to start"_s},
    };
    for (const auto &[result, status, text] : cases) {
        const QList<ChatMessage> messages = conversation(u"gateway closed: may still be running this turn"_s);
        actions->gateway = result;
        world.chat.performChatRecovery(messages[3], false);
        // Checked straight after the call, before waiting: the running flag and the recovery mark
        // must be set at once, so that a second click meets the guards.
        EXPECT_TRUE(world.core().isRunning());
        EXPECT_TRUE(world.chat.chatRecoveryIsRunning(messages[3]));
        ASSERT_TRUE(idle());
        EXPECT_FALSE(world.core().isRunning());
        EXPECT_EQ(world.chat.chatStatus(), status);
        EXPECT_EQ(texts().constLast(), text);
        // The outcome is written into the discussion as an assistant message on success and as an
        // error otherwise. In no case is the question sent again.
        EXPECT_EQ(world.chat.chatMessages().constLast().role, result.state == InstallState::Ok ? u"assistant"_s : u"error"_s);
        EXPECT_TRUE(world.core().healthLogs().contains(u"Checking the Gateway used by this chat...\n"_s));
    }
    // The log keeps growing over the three passes, so the line of the second pass can still be
    // found after the loop.
    EXPECT_TRUE(world.core().healthLogs().contains(u"\nGateway recovery: [SKIP] Nothing to repair\n"_s));
    EXPECT_EQ(actions->gatewayUpdates, (QList<bool>{true, true, true}));
    // Two resets for each of the three repairs, whatever their ending, while the versions are
    // refreshed once per repair.
    EXPECT_EQ(goalResets, 6);
    EXPECT_EQ(versionRefreshes, 3);
}

TEST_F(ChatRecoveryState, RuntimeRecoveryRetriesOrReports)
{
    QList<ChatMessage> messages = conversation(u"Something odd happened"_s);
    actions->recoveries = {StepResult::ok(u"OpenClaw Gateway refreshed and verified"_s)};
    world.chat.performChatRecovery(messages[3], false);
    // Waits for the answer itself first, because idle() only says that nothing is running, not
    // that the question was sent again.
    ASSERT_TRUE(waitUntil([this] { return texts().constLast() == u"Answered again"_s; }));
    ASSERT_TRUE(idle());
    // The error is gone and C appears once: the resend replaces the failed turn instead of adding
    // a second copy of the question.
    EXPECT_EQ(texts(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"Answered again"_s}));
    EXPECT_EQ(actions->callList().first(), u"recover 0 0"_s) << "an unknown failure reinstalls nothing";
    EXPECT_TRUE(world.core().healthLogs().contains(u"\nChat recovery: [OK] OpenClaw Gateway refreshed and verified\n"_s));

    messages = conversation(u"Error [ERR_MODULE_NOT_FOUND]"_s);
    actions->recoveries = {StepResult::fail(u"npm could not reinstall OpenClaw"_s)};
    world.chat.performChatRecovery(messages[3], false);
    ASSERT_TRUE(idle());
    // The first number changes from 0 to 1 against the unknown error above: missing runtime files
    // ask for a reinstall.
    EXPECT_EQ(actions->callList().last(), u"recover 1 0"_s);
    // After a failed recovery nothing is sent again, and the reason is shown below a fixed first
    // sentence.
    EXPECT_EQ(texts().constLast(), u"Recovery could not finish.\n\nnpm could not reinstall OpenClaw"_s);
    EXPECT_EQ(world.chat.chatStatus(), u"Recovery needs attention"_s);
}

TEST_F(ChatRecoveryState, RetrySendsTheQuestionTheMessageAnswered)
{
    // Retrying B sends A again: B and A go, C and D stay.
    QList<ChatMessage> messages = conversation(u"failed"_s);
    world.chat.retryChatMessage(messages[1], false);
    ASSERT_TRUE(idle());
    // The question sent again goes to the end with its new answer, so A now stands after C and its
    // old error.
    EXPECT_EQ(texts(), (QStringList{u"C"_s, u"failed"_s, u"A"_s, u"Answered again"_s}));
    EXPECT_EQ(world.chat.chatInput(), QString());

    // Retrying D sends C.
    messages = conversation(u"failed"_s);
    world.chat.retryChatMessage(messages[3], false);
    ASSERT_TRUE(idle());
    EXPECT_EQ(texts(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"Answered again"_s}));

    // A user message only refills the composer; without any user message nothing changes.
    messages = conversation(u"failed"_s);
    world.chat.retryChatMessage(messages[2], false);
    EXPECT_EQ(world.chat.chatInput(), u"C"_s);
    EXPECT_EQ(texts().size(), 4);
    world.chat.setChatInput({});
    world.chat.setChatMessages({ChatMessage::make(u"error"_s, u"alone"_s)});
    world.chat.retryChatMessage(world.chat.chatMessages().first(), false);
    EXPECT_EQ(texts(), (QStringList{u"alone"_s}));
    // Two calls in total, one each for B and D: refilling the composer and retrying the lone error
    // never reach openclaw.
    EXPECT_EQ(openclaw.calls().size(), 2);
}

TEST_F(ChatRecoveryState, SessionAndTimeoutKindsSendAgainOrContinue)
{
    QList<ChatMessage> messages = conversation(u"session file changed"_s);
    // Set beforehand so that the reset is visible: a changed session must make the next turn
    // prepare the Gateway again.
    world.chat.chatGatewayPrepared = true;
    world.chat.performChatRecovery(messages[3], false);
    EXPECT_FALSE(world.chat.chatGatewayPrepared);
    ASSERT_TRUE(idle());
    EXPECT_EQ(texts().constLast(), u"Answered again"_s);

    // With the second argument true, a timeout goes to the developer hook with the failed message.
    world.chat.performChatRecovery(ChatMessage::make(u"error"_s, u"Request timed out"_s), true);
    EXPECT_EQ(continued, (QStringList{u"Request timed out"_s}));
    // The single call belongs to the session case above.
    EXPECT_EQ(openclaw.calls().size(), 1) << "the developer chat continues instead of retrying";
}

TEST_F(ChatRecoveryState, HelpLinkLogsTheRedactedError)
{
    world.chat.openChatRecoveryHelp(ChatMessage::make(u"error"_s, u"failed with apiKey=sk-secret-value-123456"_s));
    EXPECT_EQ(world.core().screen(), Screen::HealthCenter);
    // The readable start of the error must still reach the log, so that dropping the whole text
    // would not pass as redaction.
    EXPECT_TRUE(world.core().healthLogs().contains(u"\nLatest chat error:\nfailed with"_s));
    EXPECT_FALSE(world.core().healthLogs().contains(u"sk-secret-value-123456"_s));
}
