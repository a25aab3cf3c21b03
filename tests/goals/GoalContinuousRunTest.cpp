/*
 * Plays continuous runs of the goal model against a fake host and checks when a run is refused,
 * goes on, pauses or stops. A test prepares a plan and the native goal's state, queues the host's
 * replies and lets the run take them turn by turn. Afterwards it compares the recorded sends, the
 * status texts, the actions on the native goal and the stored plan. A run works in the background,
 * so results are read only once it has ended, while a refused start shows at once. The last test
 * checks the rule for going on by itself, without a host.
 */
#include "goals/GoalCenterFixture.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QLocale>

namespace {

// One text covers each reason for refusing a start, so it can't tell a test which condition
// failed.
const QString refusedText =
    QStringLiteral("Approve and attach a complete plan to this exact OpenClaw Goal before running it.");
const QString discussionChangedText =
    QStringLiteral("Continuous run stopped because the selected discussion changed.");
// Ends a run that stops without pausing the native goal, so the tests pair it with a check that
// the last action is not a pause.
const QString afterErrorText =
    QStringLiteral("Continuous run stopped after an error. Review the latest progress, then retry when ready.");
// Counts as a run limit: the first one on a step is retried, the second pauses the run.
const QString timeoutText = QStringLiteral("The agent run timed out before it finished.");

// Its plan's output file is present in the home.
class GoalRunTest : public GoalRunFixture
{
protected:
    // Hides the base method of the same name and fills in the output path, so a test gives only
    // the steps and an optional edit of the plan. The default leaves two steps open, so finishing
    // them takes two turns.
    void prepare(std::initializer_list<Step> steps = {Step::inProgress, Step::pending},
                 const std::function<void(GoalExecutionPlan &)> &change = {})
    {
        home.write(QStringLiteral("out/index.html"), "<html></html>");
        GoalRunFixture::prepare(home.filePath(QStringLiteral("out/index.html")), steps, change);
    }
    // A reply is a role and a text. A default-made reply, used further down, stands for a turn
    // that leaves no message.
    static FakeGoalRunHost::Reply assistant(const QString &text) { return std::pair(QStringLiteral("assistant"), text); }
    static FakeGoalRunHost::Reply error(const QString &text) { return std::pair(QStringLiteral("error"), text); }
};

} // namespace

// Each case breaks one condition and keeps the others valid, so a refusal can be traced to that
// condition.
TEST_F(GoalRunTest, AStartIsRefusedUnlessTheExactActiveGoalHasAnApprovedPlanWithWorkLeft)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Step> steps;
        std::function<void(GoalExecutionPlan &)> change;
        // The native goal's status and its tokens used, as in "active 0".
        QByteArray goal;
        bool sending = false;
    };
    const Case cases[] = {
        {"chat busy", {Step::inProgress, Step::pending}, {}, "active 0", true},
        {"native goal paused", {Step::inProgress, Step::pending}, {}, "paused 0"},
        {"draft", {Step::inProgress, Step::pending}, [](GoalExecutionPlan &plan) { plan.approvedAt.reset(); }, "active 0"},
        {"all complete", {Step::complete, Step::complete}, {}, "active 0"},
        {"another goal", {Step::inProgress, Step::pending},
         [](GoalExecutionPlan &plan) { plan.nativeGoalID = QStringLiteral("goal-2"); }, "active 0"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        goalState(each.goal);
        prepare(each.steps, each.change);
        host->sending = each.sending;
        model().startContinuousRun(host, true);
        // Checked without waiting, so the refusal has to happen inside the call itself.
        EXPECT_EQ(model().statusMessage(), refusedText);
        EXPECT_FALSE(model().continuousRunEnabled());
        EXPECT_EQ(model().automaticTurns(), 0);
        EXPECT_TRUE(host->sends.isEmpty());
        host->sessions.clear();
    }
    // Without any native goal shown.
    model().selectSession(QString());
    // The last case left sending false, so this refusal comes from the empty selection and not
    // from a busy chat.
    model().startContinuousRun(host, true);
    EXPECT_EQ(model().statusMessage(), refusedText);
}

TEST_F(GoalRunTest, ARunWorksEveryStepAndCompletesTheNativeGoal)
{
    prepare();
    // Each reply ends in a progress block for the step in hand. The first moves the run from step
    // index 0 to 1, the second finishes the plan, and only then is the native goal completed.
    host->replies = {assistant(QStringLiteral("Wrote the page.\n") + goalProgressBlock(QStringLiteral("complete"))),
                     assistant(QStringLiteral("Checked it.\n") + goalProgressBlock(QStringLiteral("complete")))};
    runToItsEnd();

    ASSERT_EQ(host->sends.size(), 2);
    EXPECT_TRUE(host->sends.at(0).starting);
    EXPECT_FALSE(host->sends.at(1).starting);
    // The recorded step is an index from 0, while the status texts count from 1.
    EXPECT_EQ(host->sends.at(0).step, 0);
    EXPECT_EQ(host->sends.at(1).step, 1);
    EXPECT_EQ(host->sends.at(0).runtimeSessionID, GoalCenterModel::runtimeSessionID(session));
    EXPECT_EQ(model().automaticTurns(), 2);
    EXPECT_TRUE(stored(session)->allStepsComplete());
    // The checkpoint names the last reply that was applied, which is how a reply met again is
    // recognised and not applied twice.
    EXPECT_EQ(stored(session)->lastCheckpointMessageID, host->sessions[session].constLast().id);
    // The blocks leave the stored replies.
    EXPECT_EQ(host->sessions[session].at(1).text, QStringLiteral("Wrote the page."));
    EXPECT_EQ(host->sessions[session].at(2).text, QStringLiteral("Checked it."));
    EXPECT_EQ(actions().constLast(), QStringLiteral("complete"));
    // These texts replace one another during the run, so they are looked up in the collected list
    // and not in the final status.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Continuous run started. The model is preparing the next step.")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Working on Step 1 of 2: Step 1")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Checkpoint saved. Continuing with Step 2...")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Every approved step is complete. Finalizing the Goal...")));
    EXPECT_TRUE(sleeps.contains(1500));
}

TEST_F(GoalRunTest, ARunPausesAtItsLimits)
{
    struct Case
    {
        const char *name;
        QString modelID;
        QList<FakeGoalRunHost::Reply> replies;
        // Raises the tokens used while a turn is under way, as a real turn would.
        QByteArray goalDuringFirstTurn; // empty: unchanged
        int sends;
        QString pause; // empty: no pause, the run stops after an error
    };
    const QString noBlock = QStringLiteral("I looked around.");
    // Both model cases see the same growth in tokens. The local model pauses after one turn, and
    // the cloud model goes on to a second.
    const QString local = QStringLiteral("lmstudio/qwen3-8b");
    const QString cloud = QStringLiteral("openrouter/anthropic/claude-sonnet-4");
    // Twenty turns without a message reach the turn limit, so an empty turn is not counted like a
    // reply without a block, which pauses the run after three.
    const Case cases[] = {
        {"20 turns", cloud, QList<FakeGoalRunHost::Reply>(20), {}, 20,
         QStringLiteral("Quillmere paused after 20 automatic turns in this run. Review verified progress and "
                        "explicitly resume before spending more model time.")},
        {"local tokens", local, {FakeGoalRunHost::Reply()}, "active 70000", 1,
         QStringLiteral("Local Goal paused after using ") + QLocale::system().toString(60000)
             + QStringLiteral(" tokens in this run. Review the current step or choose the recommended local model "
                              "before continuing.")},
        {"cloud tokens", cloud, {FakeGoalRunHost::Reply(), error(QStringLiteral("Gateway closed."))}, "active 70000", 2,
         {}},
        {"three replies without a block", cloud, {assistant(noBlock), assistant(noBlock), assistant(noBlock)}, {}, 3,
         QStringLiteral("Paused after three turns without verifiable progress on Step 1.")},
        {"run limit twice", cloud, {error(timeoutText), error(QStringLiteral("Context overflow: prompt too large"))}, {},
         2,
         QStringLiteral("This model reached its run limit twice on the current step. Project files are preserved; "
                        "choose another model or runtime before resuming.")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Tokens used before the run don't count against it. With 10000 at the start and 70000
        // after the first turn, the pause text names 70000 - 10000 = 60000.
        goalState("active 10000");
        prepare();
        host->modelID = each.modelID;
        host->replies = each.replies;
        // The cases share one host, so sends of the case before would spoil the count.
        host->sends.clear();
        const QByteArray during = each.goalDuringFirstTurn;
        // Setting the same state again on a later turn changes nothing, so the hook needs no turn
        // counter. It stays in the host after this pass and therefore holds its own copy of the
        // bytes.
        host->duringTurn = [this, during] {
            if (!during.isEmpty())
                goalState(during);
        };
        runToItsEnd();
        EXPECT_EQ(host->sends.size(), each.sends);
        if (each.pause.isEmpty()) {
            EXPECT_EQ(model().statusMessage(), afterErrorText);
            EXPECT_NE(actions().constLast(), QStringLiteral("pause"));
        } else {
            EXPECT_EQ(model().statusMessage(), each.pause);
            EXPECT_EQ(actions().constLast(), QStringLiteral("pause"));
            // The reason shown to the user is also sent along as the note of the pause.
            EXPECT_EQ(requests().constLast().value(QLatin1String("note")).toString(), each.pause);
        }
        host->sessions.clear();
    }
}

TEST_F(GoalRunTest, ATurnIsJudgedByItsReply)
{
    prepare();
    const QUuid seen = QUuid::createUuid();
    // The first reply was applied before (the recovery got to it); the second times out and is
    // retried; the third leaves nothing; the fourth is an error that is not a run limit.
    GoalExecutionPlan plan = *model().plan();
    // Makes the coming reply look already applied, since the host will give it this very id.
    plan.lastCheckpointMessageID = seen;
    store(plan);
    // The edit was made on a copy of the plan. Storing it and selecting the discussion again
    // brings it to the model.
    select(session);
    host->nextReplyID = seen;
    host->replies = {assistant(QStringLiteral("Done.\n") + goalProgressBlock(QStringLiteral("complete"))),
                     error(timeoutText), FakeGoalRunHost::Reply(), error(QStringLiteral("Unknown model."))};
    runToItsEnd();

    ASSERT_EQ(host->sends.size(), 4);
    // Retried, empty and failed turns count as automatic turns too.
    EXPECT_EQ(model().automaticTurns(), 4);
    // Not applied twice, but stripped.
    EXPECT_EQ(stored(session)->steps.at(0).status, Step::inProgress);
    EXPECT_EQ(host->sessions[session].at(1).text, QStringLiteral("Done."));
    // The timeout left the discussion and its step went again, not as a first turn.
    EXPECT_FALSE(host->sends.at(2).starting);
    EXPECT_EQ(host->sends.at(2).step, 0);
    EXPECT_TRUE(statuses.contains(QStringLiteral(
        "The model reached a run limit. Retrying once with a fresh step context and the saved workspace...")));
    // Four turns leave two replies after the message at index 0: the stripped first reply and the
    // last error. The time-out was removed for the retry, and the third turn left nothing.
    ASSERT_EQ(host->sessions[session].size(), 3);
    EXPECT_EQ(host->sessions[session].at(2).text, QStringLiteral("Unknown model."));
    // Step 1 is named again because no turn here completed it.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Checkpoint saved. Continuing with Step 1...")));
    EXPECT_EQ(model().statusMessage(), afterErrorText);
    EXPECT_NE(actions().constLast(), QStringLiteral("pause"));
}

TEST_F(GoalRunTest, ASecondRunLimitIsRewrittenBeforeThePause)
{
    prepare();
    host->replies = {error(timeoutText), error(timeoutText)};
    runToItsEnd();
    // Two turns failed but one error is left: the first was removed before the retry, and the
    // second had its text replaced.
    ASSERT_EQ(host->sessions[session].size(), 2);
    EXPECT_EQ(host->sessions[session].at(1).text,
              QStringLiteral("The selected model reached its run limit twice on the same Goal step. Quillmere paused "
                             "safely without deleting project files. Choose another model or runtime before resuming."));
}

TEST_F(GoalRunTest, AReplyIsNeverAppliedToAnotherDiscussion)
{
    prepare();
    const QString other = QStringLiteral("quillmere-ui-chat-other");
    GoalExecutionPlan otherPlan = approvedPlan(other, QStringLiteral("goal-1"));
    // The other discussion gets a stored plan of its own, so a wrongly applied block would show as
    // a difference from this copy.
    store(otherPlan);
    host->sessions.insert(other, {});
    host->replies = {assistant(QStringLiteral("Done.\n") + goalProgressBlock(QStringLiteral("complete")))};
    // The switch comes while the native goal is read again after the turn, when a stop is no
    // longer looked at: the reply must still not be applied to the other discussion's plan.
    QObject::connect(&model(), &GoalCenterModel::isBusyChanged, &model(), [&] {
        // True only after the first turn has ended, while the model is busy again. The check of
        // the selected session keeps the handler from switching twice when the switch itself
        // changes the busy state.
        if (model().isBusy() && host->sends.size() == 1 && !host->sending && model().selectedChatSessionID() == session)
            model().selectSession(other);
    });
    runToItsEnd();

    // The other discussion's own refresh reports after it.
    EXPECT_TRUE(statuses.contains(discussionChangedText));
    EXPECT_EQ(host->sends.size(), 1);
    // The reply is dropped altogether: its own discussion's plan doesn't move on either.
    EXPECT_EQ(stored(session)->steps.at(0).status, Step::inProgress);
    EXPECT_EQ(stored(other), otherPlan);
    EXPECT_FALSE(actions().contains(QStringLiteral("complete")));
}

TEST_F(GoalRunTest, ARunWaitsOutMaintenanceAndARefusedSendStopsIt)
{
    prepare();
    MaintenanceLock &lock = OpenClawRuntimeMaintenance::lock();
    // The test holds the lock itself, so the run can't get past its wait for maintenance until the
    // unlock below.
    ASSERT_TRUE(lock.tryLock());
    model().startContinuousRun(host, true);
    // Several waits of the same length show that the run keeps checking the lock and doesn't give
    // up after one try.
    ASSERT_TRUE(MainThreadWait::until([&] { return sleeps.count(500) >= 3; }));
    EXPECT_TRUE(host->sends.isEmpty());
    lock.unlock();
    // Set before the next wait, in which the run reaches its first send.
    host->refuseSends = true;
    ASSERT_TRUE(MainThreadWait::until([&] { return !model().continuousRunEnabled(); }));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Continuous run could not start the next model request."));
}

// A missing last role doesn't stop a run, but a missing goal status does: without a known active
// goal there is nothing to go on with.
TEST(GoalRunRules, ARunGoesOnOnlyWhileEnabledActiveAndWithoutAnError)
{
    using S = GoalLifecycleStatus;
    EXPECT_TRUE(GoalCenterModel::shouldContinueAutomatically(true, S::active, std::nullopt));
    EXPECT_TRUE(GoalCenterModel::shouldContinueAutomatically(true, S::active, QStringLiteral("assistant")));
    EXPECT_FALSE(GoalCenterModel::shouldContinueAutomatically(true, S::active, QStringLiteral("error")));
    EXPECT_FALSE(GoalCenterModel::shouldContinueAutomatically(false, S::active, std::nullopt));
    EXPECT_FALSE(GoalCenterModel::shouldContinueAutomatically(true, S::paused, std::nullopt));
    EXPECT_FALSE(GoalCenterModel::shouldContinueAutomatically(true, std::nullopt, std::nullopt));
}
