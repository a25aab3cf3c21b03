// Goal discussions in the chat store, with the chat pipeline's send recorded.
#include "GoalPlanSamples.h"
#include "goals/GoalsWorld.h"
#include "support/ControllerFixture.h"

#include "chat/views/ChatTranscriptActions.h"
#include "goals/views/GoalChatLink.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

// Gives each test its own set of controllers and a list of the sends that got through their
// checks.
class GoalDiscussionsState : public ControllerFixture
{
protected:
    GoalDiscussionsState()
    {
        goals().goalChatSendOverride = [this](const GoalsController::GoalChatSend &send) { sends.append(send); };
    }

    // An approved plan, which an advance needs. The agent name is set so that a test can find it
    // again in the recorded send.
    GoalExecutionPlan approved(std::initializer_list<GoalPlanStepStatus> steps)
    {
        GoalExecutionPlan plan = sampleGoalPlan(steps);
        plan.approvedAt = platform::ReferenceDate{30};
        plan.nativeAgentID = u"planner"_s;
        return plan;
    }

    // Refers into the world, so it must not be called once a test has destroyed that.
    GoalsController &goals() const { return world->goals; }

    // Held by pointer so that a test can destroy the controllers while the fixture and its
    // recorded sends live on.
    std::unique_ptr<GoalsWorld> world = std::make_unique<GoalsWorld>();
    QList<GoalsController::GoalChatSend> sends;
};

TEST_F(GoalDiscussionsState, ANewDiscussionIsFirstSelectedAndTitledAfterTheProject)
{
    world->models().setInferenceMode(ModelsController::InferenceMode::Local);
    // The input and status are filled beforehand, so that clearing them for the new discussion can
    // be seen.
    world->chat.setChatInput(u"draft"_s);
    world->chat.setChatStatus(u"Thinking..."_s);
    // A title of blanks counts as none and gives the default title.
    const QString id = goals().createGoalDiscussion(u"   "_s);
    const ChatSession first = world->chat.chatSessions().constFirst();
    EXPECT_EQ(first.id, id);
    EXPECT_TRUE(id.startsWith(ChatSession::chatIDPrefix));
    EXPECT_EQ(first.title, u"New Goal"_s);
    EXPECT_EQ(first.subtitle, u"Goal \u00B7 Local LLM"_s);
    EXPECT_EQ(world->chat.selectedChatSessionID(), id);
    EXPECT_EQ(world->chat.chatInput(), QString());
    EXPECT_EQ(world->chat.chatStatus(), u"Ready"_s);

    world->models().setInferenceMode(ModelsController::InferenceMode::OAuth);
    // Blanks are trimmed before the title is cut to 60 characters. Cutting first would count the
    // leading blank and leave only 59.
    goals().createGoalDiscussion(u" "_s + QString(100, u'x'));
    EXPECT_EQ(world->chat.chatSessions().constFirst().title, QString(60, u'x'));
    EXPECT_EQ(world->chat.chatSessions().constFirst().subtitle, u"Goal \u00B7 OAuth LLM"_s);
}

TEST_F(GoalDiscussionsState, PlanningRunsHiddenInAFreshOpenClawSessionEachTime)
{
    const QString id = goals().createGoalDiscussion(u"Timer"_s);
    // Moves the selection away, so that the request itself has to bring it back to the goal's
    // discussion.
    world->chat.setSelectedChatSessionID(world->chat.chatSessions().constLast().id);
    goals().sendGoalPlanningRequest(id, u"Build a timer"_s, u"one page"_s);
    goals().sendGoalPlanningRequest(id, u"Build a timer"_s, u"one page"_s);
    ASSERT_EQ(sends.size(), 2);
    EXPECT_EQ(world->chat.selectedChatSessionID(), id);
    // Each request adds its own 12-character ending to the discussion's runtime session, so two
    // equal requests don't share a planning session.
    const QString prefix = GoalCenterModel::runtimeSessionID(id) + u"-plan-"_s;
    for (const auto &send : sends) {
        EXPECT_EQ(send.sessionID, id);
        EXPECT_TRUE(send.runtimeSessionID.startsWith(prefix));
        EXPECT_EQ(send.runtimeSessionID.size(), prefix.size() + 12);
        EXPECT_EQ(send.agentTimeoutSeconds, 840);
        // Planning names no agent, whereas advancing a plan passes on the agent stored in it.
        EXPECT_EQ(send.agentID, std::nullopt);
        EXPECT_TRUE(send.input.contains(u"Build a timer"_s));
    }
    EXPECT_NE(sends[0].runtimeSessionID, sends[1].runtimeSessionID);
}

TEST_F(GoalDiscussionsState, RefusalsSendNothingAndSelectNothing)
{
    const QString id = goals().createGoalDiscussion(u"Timer"_s);
    // A session that exists in the store but is no goal discussion, which is a different refusal
    // from the unknown id below.
    const ChatSession developer = ChatSession::developerFresh();
    QList<ChatSession> sessions = world->chat.chatSessions();
    sessions.append(developer);
    world->chat.setChatSessions(sessions);
    // The new goal discussion stands at index 0, so index 1 is another one.
    const QString other = world->chat.chatSessions().at(1).id; // the setup discussion
    world->chat.setSelectedChatSessionID(other);

    goals().sendGoalPlanningRequest(developer.id, u"Build"_s, QString());
    goals().sendGoalPlanningRequest(u"no-such-session"_s, u"Build"_s, QString());
    goals().sendGoalPlanningRequest(id, u" \n"_s, QString());
    goals().sendGoalAdvance(id, u"rt"_s, sampleGoalPlan({GoalPlanStepStatus::pending}), false); // a draft
    goals().sendGoalAdvance(id, u"rt"_s, approved({GoalPlanStepStatus::complete}), false);      // finished
    // The two requests after this are valid in themselves, so only the busy chat can refuse them.
    world->chat.setChatIsSending(true);
    goals().sendGoalPlanningRequest(id, u"Build"_s, QString());
    goals().sendGoalAdvance(id, u"rt"_s, approved({GoalPlanStepStatus::pending}), true);
    EXPECT_TRUE(sends.isEmpty());
    // The conditions must be checked before the discussion is selected, or a refused request would
    // still move the user.
    EXPECT_EQ(world->chat.selectedChatSessionID(), other);

    world->chat.setChatIsSending(false);
    // One step is done and one is open, which is enough for an advance once the chat is idle.
    goals().sendGoalAdvance(id, u"rt-goal"_s, approved({GoalPlanStepStatus::complete, GoalPlanStepStatus::pending}), true);
    ASSERT_EQ(sends.size(), 1);
    // An advance uses the runtime session it is given as it is, without the ending that planning
    // adds.
    EXPECT_EQ(sends[0].runtimeSessionID, u"rt-goal"_s);
    EXPECT_EQ(sends[0].agentID, u"planner"_s);
    EXPECT_EQ(world->chat.selectedChatSessionID(), id);
}

TEST_F(GoalDiscussionsState, MessagesAreRemovedOrRewrittenRedactedInPlace)
{
    const QString id = goals().createGoalDiscussion(u"Timer"_s);
    ChatMessage pinned = ChatMessage::make(u"assistant"_s, u"Working..."_s, u"meta"_s, u"model"_s);
    // The pin and the date differ from those of a fresh message, so a rewrite that built a new
    // message would be noticed.
    pinned.pinned = true;
    pinned.createdAt = platform::ReferenceDate{77};
    world->chat.appendChatMessage(pinned, id);
    // Reads the store again at each call, since a copy taken earlier would not show later changes.
    auto session = [&] { return world->chat.chatSessions().constFirst(); };

    const QString key = u"sk-or-v1-"_s + QString(40, u'a');
    // The new text looks like an assigned key, which gives the redaction something to take out.
    goals().replaceGoalMessageText(id, pinned.id, u"OPENROUTER_API_KEY="_s + key);
    const ChatMessage rewritten = session().messages.constLast();
    EXPECT_FALSE(rewritten.text.contains(key));
    EXPECT_EQ(rewritten.id, pinned.id);
    EXPECT_EQ(rewritten.role, u"assistant"_s);
    EXPECT_EQ(rewritten.createdAt, pinned.createdAt);
    EXPECT_TRUE(rewritten.pinned);
    EXPECT_EQ(rewritten.metadata, pinned.metadata);

    const platform::ReferenceDate before = session().updatedAt;
    const qsizetype count = session().messages.size();
    // An id that isn't in the discussion removes nothing, and the discussion's date must not go
    // backwards.
    goals().removeGoalMessage(id, QUuid::createUuid());
    EXPECT_EQ(session().messages.size(), count);
    EXPECT_GE(session().updatedAt, before);
    goals().removeGoalMessage(id, pinned.id);
    EXPECT_EQ(session().messages.size(), count - 1);
}

// A goal run holds its host past the controller that made it: once the controller is gone the host
// says so, and nothing it is asked reaches the chat.
TEST_F(GoalDiscussionsState, TheRunHostAnswersNothingOnceTheControllerIsGone)
{
    const QString id = goals().createGoalDiscussion(u"Timer"_s);
    // The shared pointer keeps the host itself alive after its controller is destroyed.
    const std::shared_ptr<GoalRunHost> host = goals().goalRunHost();
    host->appendGoalReply(id, u"Step done"_s, QString(), QString());
    // Shows that the host works while the controller lives, so the empty answers further down come
    // from its loss.
    ASSERT_TRUE(host->isAvailable());
    ASSERT_EQ(host->lastGoalMessage(id)->text, u"Step done"_s);

    // Destroys the controller and the chat store together. From here on the test may use only the
    // host and the fixture's own list.
    world.reset();
    EXPECT_FALSE(host->isAvailable());
    EXPECT_FALSE(host->lastGoalMessage(id));
    // A discussion that can't be made gives an empty id.
    EXPECT_EQ(host->createGoalDiscussion(u"Late"_s), QString());
    host->sendGoalPlanningRequest(id, u"Build"_s, QString());
    host->appendGoalReply(id, u"Late"_s, QString(), QString());
    EXPECT_FALSE(host->chatIsSending());
    EXPECT_TRUE(sends.isEmpty());
}

// The chat screen's recovery card hands a goal turn that timed out back to the goal model, which
// selects the discussion, resumes its native goal (the fake controller here) and runs it again.
TEST_F(GoalDiscussionsState, TheRecoveryCardResumesATimedOutGoalTurn)
{
    TemporaryHome controllerHome;
    // Holds all that the fake controller needs: the fake linked under the name node, the script
    // file, the goal's state and the log of requests.
    const QString folder = controllerHome.filePath(u"controller"_s);
    QDir().mkpath(folder);
    QFile::link(QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/fake-goal-controller"), folder + u"/node"_s);
    QFile(folder + u"/goal-controller.mjs"_s).open(QIODevice::WriteOnly);
    QFile state0(folder + u"/goal-state"_s);
    state0.open(QIODevice::WriteOnly);
    // The native goal starts paused, so the run can't start before the recovery has resumed it.
    state0.write("paused 0\n");
    // Closing writes out the buffered text, which another process has to be able to read.
    state0.close();
    OpenClawGoalBridge bridge({[&] { return controllerHome.path(); },
                               [&] {
                                   // The folder comes first in PATH, so a lookup of node finds the
                                   // fake before an installed one.
                                   return platform::Environment{{u"PATH"_s, folder + u":/usr/bin:/bin"_s},
                                                                {u"HOME"_s, controllerHome.path()},
                                                                {u"FAKE_GOAL_CONTROLLER_DIR"_s, folder}};
                               },
                               [&]() -> std::optional<QString> { return folder + u"/goal-controller.mjs"_s; }});
    GoalCenterModel::Services services;
    services.bridge = &bridge;
    services.resolvedChatAgentID = [] { return std::optional(u"main"_s); };
    // These paths and the agent above are the same as those put into the plan below, so the plan
    // belongs to this runtime.
    services.runtimeBinding = [](const QString &) {
        return GoalWorkspaceBinding::RuntimeBinding{u"/state"_s, u"/workspace"_s};
    };
    // A model of the test's own, tied to the fake controller. The local name hides the fixture's
    // goals(), so the controller is reached through world.
    GoalCenterModel goals(services);
    QStringList statuses;
    QObject::connect(&goals, &GoalCenterModel::statusMessageChanged, &goals,
                     [&] { statuses.append(goals.statusMessage()); });

    const QString id = world->goals.createGoalDiscussion(u"Timer"_s);
    GoalExecutionPlan plan = approved({GoalPlanStepStatus::inProgress, GoalPlanStepStatus::pending});
    plan.sessionID = id;
    plan.objective = u"Write the report"_s;
    plan.nativeGoalID = u"goal-1"_s;
    // Replaces the agent set by approved(), which differs from the one the services above resolve
    // to.
    plan.nativeAgentID = u"main"_s;
    plan.nativeStatePath = u"/state"_s;
    plan.nativeWorkspacePath = u"/workspace"_s;
    // Saved before the recovery, because the model gets only the discussion and has to find its
    // plan in the store.
    GoalPlanStore::save(plan);
    const ChatMessage timedOut = ChatMessage::make(u"error"_s, u"Error: request timed out after 840 seconds"_s);
    world->chat.appendChatMessage(timedOut, id);

    GoalChatLink link;
    // The link joins both sides of the recovery: the controller that owns the discussions and the
    // model that runs the goal.
    link.setState(&world->goals);
    link.setGoal(&goals);
    ChatTranscriptActions actions;
    actions.setState(&world->chat);
    actions.setGoalLink(&link);
    // The transcript actions take the message id as text without braces.
    const QString messageID = timedOut.id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(actions.recoveryCard(messageID).value(u"firstLabel"_s).toString(), u"Resume Goal"_s);
    actions.performRecovery(messageID);

    EXPECT_EQ(world->core().screen(), ApplicationCore::Screen::Goals);
    // The screen change and the removal of the error are checked without waiting, so both happen
    // within the call. Only the resume and the new run take time.
    EXPECT_TRUE(std::none_of(world->chat.chatMessages().cbegin(), world->chat.chatMessages().cend(),
                             [&](const ChatMessage &message) { return message.id == timedOut.id; }));
    ASSERT_TRUE(MainThreadWait::until([&] {
        // Looked up among the collected texts, as a later status may already have replaced this
        // one.
        return statuses.contains(u"Continuous run started. The model is preparing the next step."_s);
    }));
    EXPECT_EQ(goals.selectedChatSessionID(), id);
    QFile requests(folder + u"/requests"_s);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    // Read from the fake's log, which shows that the resume reached the controller and not just
    // the model.
    EXPECT_TRUE(requests.readAll().contains("\"action\":\"resume\""));
    goals.stopContinuousRun(QString());
    // The bridge and its folder are locals, so the run is stopped and the controller process is
    // reset, with a wait for its end, before they go out of scope.
    const QFuture<void> reset = bridge.resetProcess();
    MainThreadWait::until([&] { return reset.isFinished(); });
}
