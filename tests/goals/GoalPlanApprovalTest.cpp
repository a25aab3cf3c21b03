/*
 * Takes the goal center model from a discussion through planning, editing, approval and resuming,
 * with FakeGoalRunHost for the chat turns and a scripted controller process for the native goal. A
 * test sets up the discussion and the answers to come, calls the model, waits until the
 * asynchronous work has settled, and then reads the stored plan, the status message and the
 * recorded requests. The order matters: a scenario goes before the controller restart, and the
 * discussion before its draft. Cases in a loop share the fixture, so they use new session ids or
 * clear what was recorded.
 */
#include "goals/GoalCenterFixture.h"

#include <QtCore/QRegularExpression>

namespace {

// A planning reply of `steps` steps in the form the planning prompt asks for.
QString goalPlanReply(int steps)
{
    QString list;
    // The comma stands before a step, except the first, because JSON allows none after the last.
    // The first arg call fills %1 and the second fills each %2, so one index numbers title,
    // outcome and criterion.
    for (int index = 1; index <= steps; ++index)
        list += QStringLiteral("%1{\"title\":\"Step %2\",\"outcome\":\"Outcome %2\",\"completionCriteria\":[\"Done %2\"]}")
                    .arg(index > 1 ? QStringLiteral(",") : QString())
                    .arg(index);
    // The sentence ahead of the JSON makes the planner find the object inside a longer reply.
    return QStringLiteral("Here is the plan:\n{\"output\":{\"type\":\"Web page\",\"format\":\"HTML\",\"location\":"
                          "\"~/page.html\",\"launch\":\"Open it\",\"completionCriteria\":[\"It opens\"]},\"steps\":[")
        + list + QStringLiteral("]}");
}

} // namespace

class GoalApprovalTest : public GoalCenterTest
{
protected:
    void discussion(const QString &id = QStringLiteral("quillmere-ui-chat-plan"))
    {
        // This greeting is the baseline the size checks count from: one message when a reply is
        // taken away or none came, two when the reply stays.
        host->append(id, QStringLiteral("assistant"), QStringLiteral("Hello."));
        select(id);
    }
    void waitForPlanning()
    {
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(MainThreadWait::until([&] { return !model().isGeneratingPlan(); }));
    }
    // Until nothing has moved for a while: no native action, no turn, no run.
    void waitForQuiet()
    {
        // The 200 ms start again whenever the model is busy, a turn is being sent or the
        // continuous run is on. A short gap between two stages, such as an edit and the resume
        // after it, is therefore not taken for the end.
        QDeadlineTimer settled(200);
        ASSERT_TRUE(MainThreadWait::until([&] {
            if (model().isBusy() || host->sending || model().continuousRunEnabled())
                settled.setRemainingTime(200);
            return settled.hasExpired();
        }));
    }
    // A scenario takes effect with the next controller process.
    void restartWith(const QByteArray &text)
    {
        // The scenario has to be in place before the reset, since the next process is the one that
        // follows it.
        scenario(text);
        // With the old log gone, positions count from the new process, which is what lets a test
        // expect the edit at actions().at(1).
        QFile::remove(folder() + QStringLiteral("/requests"));
        const QFuture<void> reset = bridge.resetProcess();
        // Without this wait, the next selection could still reach the process that is being reset.
        ASSERT_TRUE(MainThreadWait::until([&] { return reset.isFinished(); }));
    }

    // GoogleTest builds a new fixture for each test, so the host starts empty there, but the cases
    // of one loop share it with its sends and sessions.
    std::shared_ptr<FakeGoalRunHost> host = std::make_shared<FakeGoalRunHost>();
};

TEST_F(GoalApprovalTest, PlanningTurnsAReplyIntoADraft)
{
    struct Case
    {
        const char *name;
        // Role and text of the message the turn adds. An empty Reply adds none, so the greeting
        // from discussion() is still the last message.
        FakeGoalRunHost::Reply reply;
        QString status;
        qsizetype steps = 0; // of the draft; 0: none
    };
    // A plan of one step is readable and is kept as a draft, though approval wants two; it differs
    // from the last three cases, which store nothing.
    const Case cases[] = {
        {"two steps", std::pair(QStringLiteral("assistant"), goalPlanReply(2)),
         QStringLiteral("Review the output and plan before starting."), 2},
        {"one step", std::pair(QStringLiteral("assistant"), goalPlanReply(1)),
         QStringLiteral("Complete the missing output or step details before approval."), 1},
        {"no plan in the reply", std::pair(QStringLiteral("assistant"), QStringLiteral("I cannot.")),
         QStringLiteral("The proposed plan was not structured correctly. Retry or choose a stronger planning model.")},
        {"an error", std::pair(QStringLiteral("error"), QStringLiteral("Gateway closed.")),
         QStringLiteral("The model could not propose a plan. Review the latest discussion message and retry.")},
        {"the baseline still last", FakeGoalRunHost::Reply(),
         QStringLiteral("The model could not propose a plan. Review the latest discussion message and retry.")},
    };
    int number = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // A new id for each case keeps a draft stored by an earlier one out of the stored(id)
        // checks.
        const QString id = QStringLiteral("quillmere-ui-chat-%1").arg(++number);
        discussion(id);
        // The spaces around the text are there to be trimmed; the plan's objective is compared
        // without them.
        model().setObjective(QStringLiteral("  A timer page  "));
        host->replies = {each.reply};
        model().generatePlan(host);
        // The flag must already be up when the call returns, or waitForPlanning() would pass
        // before the turn had begun.
        EXPECT_TRUE(model().isGeneratingPlan());
        waitForPlanning();
        EXPECT_EQ(model().statusMessage(), each.status);
        if (each.steps == 0) {
            EXPECT_FALSE(stored(id));
            EXPECT_EQ(host->sessions[id].size(), each.reply ? 2 : 1); // the reply stays
            continue;
        }
        ASSERT_TRUE(model().plan());
        EXPECT_EQ(model().plan()->steps.size(), each.steps);
        EXPECT_EQ(model().plan()->objective, QStringLiteral("A timer page"));
        // The draft is stored as part of planning, with no further call to save it.
        EXPECT_EQ(stored(id), model().plan());
        EXPECT_EQ(host->sessions[id].size(), 1); // the reply became the draft
    }
}

// The blocks run in turn on one model, and each gets past the check that stopped the one before:
// objective, project name, busy pipeline, unknown session, and at last a switch in the middle of a
// turn.
TEST_F(GoalApprovalTest, PlanningIsRefusedOrAbandonedWithoutAWord)
{
    // Only spaces, even with a discussion.
    discussion();
    model().setObjective(QStringLiteral("   "));
    model().generatePlan(host);
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Describe the result you want first."));

    // No discussion: a project name makes one, even when the pipeline turns out busy.
    model().beginNewGoal();
    model().setObjective(QStringLiteral("A timer"));
    model().generatePlan(host);
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Name this Goal project first."));
    model().setProjectName(QStringLiteral(" Timer "));
    // The name check passes now, so the discussion "goal-Timer" is made before the busy host stops
    // the request. The spaces around the name reach neither the id nor the project name.
    host->sending = true;
    model().generatePlan(host);
    EXPECT_EQ(model().selectedChatSessionID(), QStringLiteral("goal-Timer"));
    EXPECT_EQ(model().projectName(), QStringLiteral("Timer"));
    EXPECT_TRUE(host->planningRequests.isEmpty());
    EXPECT_FALSE(model().isGeneratingPlan());
    // Left on, the busy host could stop the next block before the lost session is noticed.
    host->sending = false;

    // A discussion the chat store no longer has.
    select(QStringLiteral("quillmere-ui-chat-gone"));
    model().generatePlan(host);
    EXPECT_EQ(model().statusMessage(), QStringLiteral("The planning request could not start."));
    EXPECT_FALSE(model().isGeneratingPlan());

    // A switch during the wait: the reply is not read as the other discussion's plan.
    discussion(QStringLiteral("quillmere-ui-chat-a"));
    host->sessions.insert(QStringLiteral("quillmere-ui-chat-b"), {});
    // The reply is a valid plan of two steps, so the switch alone explains why no draft appears
    // under either discussion.
    host->replies = {std::pair(QStringLiteral("assistant"), goalPlanReply(2))};
    host->duringTurn = [this] { model().selectSession(QStringLiteral("quillmere-ui-chat-b")); };
    model().generatePlan(host);
    waitForPlanning();
    EXPECT_FALSE(stored(QStringLiteral("quillmere-ui-chat-a")));
    EXPECT_FALSE(stored(QStringLiteral("quillmere-ui-chat-b")));
    EXPECT_FALSE(model().plan());
}

TEST_F(GoalApprovalTest, ADraftIsEditedWithinItsLimits)
{
    discussion();
    GoalExecutionPlan draft = sampleGoalPlan({Step::pending, Step::pending});
    // The draft must carry the id of the selected discussion; the end of this test shows that any
    // other id is ignored.
    draft.sessionID = model().selectedChatSessionID();
    model().updateDraftPlan(draft);
    ASSERT_TRUE(model().plan());

    model().removeDraftStep(QStringLiteral("step-1")); // two is the least
    EXPECT_EQ(model().plan()->steps.size(), 2);
    model().moveDraftStep(QStringLiteral("step-1"), -1); // already at the top
    EXPECT_EQ(model().plan()->steps.at(0).id, QStringLiteral("step-1"));
    // An offset of -1 moves the step up one place, so the order 1, 2 becomes 2, 1.
    model().moveDraftStep(QStringLiteral("step-2"), -1);
    EXPECT_EQ(model().plan()->steps.at(0).id, QStringLiteral("step-2"));

    // Two steps and ten additions would make twelve, but the limit is eight: six are added and the
    // last four calls change nothing.
    for (int i = 0; i < 10; ++i)
        model().addDraftStep();
    ASSERT_EQ(model().plan()->steps.size(), 8);
    // Index 2 is the first added step. Its id takes the 3 from its place in the list and adds six
    // hexadecimal digits that differ from run to run, hence a pattern instead of a fixed text.
    const GoalPlanStep added = model().plan()->steps.at(2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^step-3-[0-9A-F]{6}$")).match(added.id).hasMatch()) << added.id.toStdString();
    EXPECT_EQ(added.title, QStringLiteral("New step"));
    EXPECT_EQ(added.completionCriteria, QStringList{QStringLiteral("Describe how completion will be verified.")});
    model().removeDraftStep(added.id);
    EXPECT_EQ(model().plan()->steps.size(), 7);
    EXPECT_EQ(stored(draft.sessionID), model().plan());

    // Another discussion's draft is not taken.
    GoalExecutionPlan foreign = draft;
    foreign.sessionID = QStringLiteral("quillmere-ui-chat-other");
    model().updateDraftPlan(foreign);
    EXPECT_EQ(model().plan()->sessionID, draft.sessionID);
}

TEST_F(GoalApprovalTest, ApprovalStartsANewGoalAndItsRun)
{
    struct Case
    {
        const char *name;
        QString modelID;
        std::optional<qint64> budget;
        bool compacts;
    };
    // The provider at the front of the model id tells the cases apart. The openrouter model sends
    // no budget and runs no command; the lmstudio model sends a tokenBudget of 80000 and runs one
    // command that cuts the session down.
    const Case cases[] = {
        {"cloud", QStringLiteral("openrouter/anthropic/claude-sonnet-4"), std::nullopt, false},
        {"local", QStringLiteral("lmstudio/qwen3-8b"), 80000, true},
    };
    int number = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        restartWith("reply 1 nogoal\n"); // no native goal yet for the new discussion
        const QString id = QStringLiteral("quillmere-ui-chat-approve-%1").arg(++number);
        discussion(id);
        host->modelID = each.modelID;
        GoalExecutionPlan draft = sampleGoalPlan({Step::pending, Step::pending});
        draft.sessionID = id;
        draft.objective = QStringLiteral("Write the report"); // what the fake controller reads back
        model().updateDraftPlan(draft);
        // The fixture keeps this list across cases, so it is emptied here for the count below to
        // belong to this approval.
        shellCommands.clear();
        // An error as the answer to the first turn ends the continuous run; otherwise
        // waitForQuiet() would have no quiet to wait for.
        host->replies = {std::pair(QStringLiteral("error"), QStringLiteral("Gateway closed."))};
        model().approveAndStart(host);
        waitForQuiet();
        const QList<QJsonObject> sent = requests();
        // The start is searched by its action because selecting the discussion has already sent a
        // request of its own.
        const auto start = std::find_if(sent.cbegin(), sent.cend(), [](const QJsonObject &request) {
            return request.value(QLatin1String("action")) == QLatin1String("start");
        });
        ASSERT_NE(start, sent.cend());
        // Without a budget the key must be absent altogether, not sent as null or zero.
        EXPECT_EQ(start->contains(QLatin1String("tokenBudget")), each.budget.has_value());
        if (each.budget) {
            EXPECT_EQ(start->value(QLatin1String("tokenBudget")).toInteger(), *each.budget);
        }
        EXPECT_EQ(shellCommands.size(), each.compacts ? 1 : 0);
        if (each.compacts) {
            EXPECT_TRUE(shellCommands.at(0).contains(QStringLiteral("--max-lines 1")));
        }
        // Attached and run: the first turn went out as a first turn.
        const std::optional<GoalExecutionPlan> approved = stored(id);
        ASSERT_TRUE(approved && approved->approvedAt);
        EXPECT_EQ(approved->nativeGoalID, QStringLiteral("goal-1"));
        ASSERT_FALSE(host->sends.isEmpty());
        EXPECT_TRUE(host->sends.constLast().starting);
        host->sends.clear();
    }
}

TEST_F(GoalApprovalTest, ApprovalOfAShownGoalEditsAndResumesItAndAFailureReturnsToDraft)
{
    struct Case
    {
        const char *name;
        QByteArray goal;
        // The number in "reply N" counts requests since the restart: 1 comes from selecting the
        // discussion, 2 is the edit, 3 is the resume of a paused goal.
        QByteArray scenario;
        bool runs;
    };
    const Case cases[] = {
        {"active, edited", "active 0", "", true},
        {"active, edit refused", "active 0", "reply 2 fail Goal is busy.\n", false},
        {"paused, resumed", "paused 0", "", true},
        {"paused, resume refused", "paused 0", "reply 3 fail Still paused.\n", false},
    };
    int number = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // The goal state is set before the discussion is selected, because the selection is what
        // loads the snapshot.
        goalState(each.goal);
        restartWith(each.scenario);
        const QString id = QStringLiteral("quillmere-ui-chat-shown-%1").arg(++number);
        discussion(id);
        // The snapshot decides the route: with a goal shown, approval edits it; with none, as in
        // the test above, approval starts a new one.
        ASSERT_TRUE(model().snapshot());
        GoalExecutionPlan draft = sampleGoalPlan({Step::pending, Step::pending});
        draft.sessionID = id;
        draft.objective = QStringLiteral("Write the report");
        model().updateDraftPlan(draft);
        host->replies = {std::pair(QStringLiteral("error"), QStringLiteral("Gateway closed."))};
        model().approveAndStart(host);
        waitForQuiet();
        const std::optional<GoalExecutionPlan> after = stored(id);
        ASSERT_TRUE(after);
        if (each.runs) {
            EXPECT_TRUE(after->approvedAt);
            EXPECT_EQ(after->nativeGoalID, QStringLiteral("goal-1"));
            EXPECT_EQ(host->sends.size(), 1);
        } else {
            // A refusal takes back both the approval and the binding, and no turn is sent. This
            // also holds when the edit went through and just the resume was refused.
            EXPECT_FALSE(after->approvedAt);
            EXPECT_FALSE(after->nativeGoalID);
            EXPECT_TRUE(host->sends.isEmpty());
        }
        // Index 0 is the request made by the selection. The edit comes next even for a paused
        // goal, which is resumed after it.
        EXPECT_EQ(actions().at(1), QStringLiteral("edit"));
        // The host outlives the case, and the next one expects exactly one send or none.
        host->sends.clear();
    }
}

TEST_F(GoalApprovalTest, ASwitchDuringApprovalNeitherUndoesNorStartsAnotherDiscussion)
{
    const QString other = QStringLiteral("quillmere-ui-chat-other");
    // The other plan is already approved, so a model that ran whatever is selected when the edit
    // returns would start this one and be caught.
    const GoalExecutionPlan otherPlan = approvedPlan(other);
    for (const bool editSucceeds : {true, false}) {
        SCOPED_TRACE(editSucceeds ? "edit succeeds" : "edit fails");
        restartWith(editSucceeds ? "" : "reply 2 fail Goal is busy.\n");
        store(otherPlan);
        host->sessions.insert(other, {});
        // The bool is written as a number, which gives the ids ending in 1 and 0, one for each
        // round.
        const QString id = QStringLiteral("quillmere-ui-chat-switch-%1").arg(editSucceeds);
        discussion(id);
        GoalExecutionPlan draft = sampleGoalPlan({Step::pending, Step::pending});
        draft.sessionID = id;
        model().updateDraftPlan(draft);
        // The user chooses the other discussion while the edit is on its way.
        const QMetaObject::Connection switching = QObject::connect(&model(), &GoalCenterModel::isBusyChanged, &model(), [&] {
            // The signal also fires when the model stops being busy. The guard switches once,
            // while the edit is under way and the approved discussion is still the selected one.
            if (model().isBusy() && model().selectedChatSessionID() == id)
                model().selectSession(other);
        });
        model().approveAndStart(host);
        waitForQuiet();
        // The lambda holds references to this round's variables and would also undo the select(id)
        // below, so it has to go before the round ends.
        QObject::disconnect(switching);
        EXPECT_EQ(model().selectedChatSessionID(), other);
        EXPECT_EQ(stored(other), otherPlan);
        // The outcome is written to the plan that was approved, not to the selected one: the
        // approval stays after a successful edit and is withdrawn after a failed one.
        EXPECT_EQ(stored(id)->approvedAt.has_value(), editSucceeds);
        EXPECT_TRUE(host->sends.isEmpty());
        EXPECT_FALSE(model().continuousRunEnabled());
        select(id);
    }
}

TEST_F(GoalApprovalTest, ResumingReadiesTheNativeGoal)
{
    const QString id = QStringLiteral("quillmere-ui-chat-resume");
    // Turns the callback into a plain result. The callback writes to a local variable, so the
    // helper waits for it before returning; if no answer comes, the wait fails and the result is
    // false.
    const auto resume = [&] {
        std::optional<bool> ready;
        model().resumeForExecution(host, [&ready](bool value) { ready = value; });
        EXPECT_TRUE(MainThreadWait::until([&] { return ready.has_value(); }));
        return ready.value_or(false);
    };

    // Completed too early: cleared, then started afresh.
    goalState("complete 0");
    store(approvedPlan(id));
    discussion(id);
    // The selection has to read the completed goal first; the file is removed after that, before
    // the clear and the start are sent.
    QFile::remove(folder() + QStringLiteral("/goal-state"));
    EXPECT_TRUE(resume());
    // Just the last two actions are compared, since selecting the discussion sends a request as
    // well. The old goal has to be cleared before the new one starts.
    EXPECT_EQ(actions().mid(actions().size() - 2), (QStringList{QStringLiteral("clear"), QStringLiteral("start")}));

    // Paused: resumed.
    goalState("paused 0");
    // Selecting again makes the model read the goal state that was just changed.
    select(id);
    EXPECT_TRUE(resume());
    EXPECT_EQ(actions().constLast(), QStringLiteral("resume"));

    // A plan bound to another goal is no longer current.
    store(approvedPlan(id, QStringLiteral("goal-9")));
    // The controller's goal is goal-1, so a plan bound to goal-9 is refused even though a goal is
    // there to resume.
    select(id);
    EXPECT_FALSE(resume());
    EXPECT_EQ(model().statusMessage(), QStringLiteral("The OpenClaw Goal attached to this Quillmere plan is no longer "
                                                      "current. Nothing was changed."));

    // A legacy plan is bound to the goal shown when the objectives match but for the spaces around.
    GoalExecutionPlan legacy = approvedPlan(id, std::nullopt);
    // This plan has no goal id, so the objective is what ties it to the goal. The spaces and the
    // line break around it are left out of the comparison.
    legacy.objective = QStringLiteral("  Write the report\n");
    store(legacy);
    goalState("active 0");
    select(id);
    EXPECT_TRUE(resume());
    // The binding is written back to the stored plan, so a later resume can go by the id.
    EXPECT_EQ(stored(id)->nativeGoalID, QStringLiteral("goal-1"));
    EXPECT_EQ(stored(id)->nativeWorkspacePath, QStringLiteral("/workspace"));

    // The local copy still has no goal id, because the binding went to the stored plan. Storing it
    // again gives an unbound plan, now with an objective that matches nothing.
    legacy.objective = QStringLiteral("Another report");
    store(legacy);
    select(id);
    EXPECT_FALSE(resume());
    EXPECT_EQ(model().statusMessage(), QStringLiteral("This saved Quillmere plan is not attached to the current OpenClaw "
                                                      "Goal. Review or recreate it before resuming."));
}
