/*
 * Checks how a progress block left in the last chat message is applied to the saved plan after an
 * interruption. Each case sets the controller's goal, stores a plan, puts one message into the
 * fake host, selects the discussion and then reconciles. The outcome is read from the status line,
 * the last controller action, the message text and the stored plan. A block is removed from the
 * message when it is applied, and a second pass must change nothing.
 */
#include "goals/GoalCenterFixture.h"

namespace {

// Expected when the goal is not active, the last message is not the assistant's, or the workspace
// differs.
const QString notRevalidatedText = QStringLiteral(
    "The latest checkpoint was not applied because its native Goal, profile, agent, or workspace could not be "
    "revalidated. The saved plan was preserved.");
const QString recoveredText = QStringLiteral("Recovered the latest checkpoint. Resume when ready.");

} // namespace

class GoalRecoveryTest : public GoalCenterTest
{
protected:
    // Waits for the callback, so the checks after it see the finished recovery.
    void reconcile()
    {
        run([&](auto done) { model().reconcileLatestCheckpoint(host, [done] { done(); }); });
    }

    const QString session = QStringLiteral("quillmere-ui-chat-recover");
    std::shared_ptr<FakeGoalRunHost> host = std::make_shared<FakeGoalRunHost>();
};

TEST_F(GoalRecoveryTest, TheLatestCheckpointIsAppliedOnceAfterRevalidation)
{
    // The plans name this file as their output, so a completed plan does not fail for want of its
    // result.
    home.write(QStringLiteral("out/index.html"), "<html></html>");
    // The tags are there but the content is not valid JSON. Such a block is still removed and
    // counts as an attempt without progress, unlike a reply with no block, which leaves the plan
    // alone.
    const QString malformed = QStringLiteral("Tried.\n<quillmere_progress>{oops}</quillmere_progress>");
    struct Case
    {
        const char *name;
        std::initializer_list<Step> steps;
        QByteArray goal;
        QString role;
        QString reply;
        // Runs after the common setup and before the plan is stored, so it can override any field,
        // including the binding.
        std::function<void(GoalExecutionPlan &)> change;
        QString status;     // the status line after the recovery; empty: as the refresh left it
        // Empty means that reconciling sent no request at all. "status" means that no action
        // changing the goal came after the status query.
        QString action;     // the last controller action
        QString stripped;   // the reply's text afterwards; empty: unchanged
        std::function<void(const GoalExecutionPlan &)> check;
    };
    // Without approval the recovery stops at once: no request, no new status line, and the block
    // stays in the message.
    const auto draft = [](GoalExecutionPlan &plan) { plan.approvedAt.reset(); };
    const Case cases[] = {
        {"draft", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("assistant"),
         QStringLiteral("x\n") + goalProgressBlock(QStringLiteral("complete")), draft, QStringLiteral("<untouched>"), {}},
        {"native goal paused", {Step::inProgress, Step::pending}, "paused 0", QStringLiteral("assistant"),
         QStringLiteral("x\n") + goalProgressBlock(QStringLiteral("complete")), {}, notRevalidatedText,
         QStringLiteral("status")},
        {"last message by the user", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("user"),
         QStringLiteral("x\n") + goalProgressBlock(QStringLiteral("complete")), {}, notRevalidatedText,
         QStringLiteral("status")},
        {"workspace moved", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("assistant"),
         QStringLiteral("x\n") + goalProgressBlock(QStringLiteral("complete")),
         [](GoalExecutionPlan &plan) { plan.nativeWorkspacePath = QStringLiteral("/elsewhere"); }, notRevalidatedText,
         QStringLiteral("status")},
        {"all complete and complete natively", {Step::complete, Step::complete}, "complete 0",
         QStringLiteral("assistant"), QStringLiteral("Done.\n") + goalProgressBlock(QStringLiteral("complete")), {},
         recoveredText, QStringLiteral("status"), QStringLiteral("Done.")},
        {"last step completed while active (objective with a line break)", {Step::complete, Step::inProgress},
         "active 0", QStringLiteral("assistant"), QStringLiteral("Done.\n") + goalProgressBlock(QStringLiteral("complete")),
         [](GoalExecutionPlan &plan) { plan.objective += u'\n'; }, {}, QStringLiteral("complete"),
         QStringLiteral("Done."), [](const GoalExecutionPlan &plan) { EXPECT_TRUE(plan.allStepsComplete()); }},
        {"blocked while active", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("assistant"),
         QStringLiteral("Stuck.\n")
             + QStringLiteral("<quillmere_progress>{\"status\":\"blocked\",\"summary\":\"No key.\",\"evidence\":[],"
                              "\"blockerKey\":\"no-key\"}</quillmere_progress>"),
         // The same blocker for the third time blocks the step.
         [](GoalExecutionPlan &plan) {
             // Two turns with this blocker are already on record, and the reply adds the third.
             // The step is then blocked, and the goal, still active, is told so.
             plan.steps[0].lastBlockerKey = QStringLiteral("no-key");
             plan.steps[0].noProgressTurns = 2;
         },
         {}, QStringLiteral("block"), QStringLiteral("Stuck.")},
        {"malformed block", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("assistant"), malformed, {},
         recoveredText, QStringLiteral("status"), QStringLiteral("Tried."),
         [](const GoalExecutionPlan &plan) {
             EXPECT_EQ(plan.steps.at(0).attempts, 1);
             EXPECT_EQ(plan.steps.at(0).noProgressTurns, 1);
             EXPECT_EQ(plan.steps.at(0).summary,
                       QStringLiteral("The recovered response did not contain a valid progress checkpoint."));
         }},
        {"no block at all", {Step::inProgress, Step::pending}, "active 0", QStringLiteral("assistant"),
         QStringLiteral("Just talking."), {}, {}, QStringLiteral("status")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Has to precede select(), which already asks the controller for the goal.
        goalState(each.goal);
        GoalExecutionPlan plan = approvedPlan(session, QStringLiteral("goal-1"), each.steps);
        plan.output.location = home.filePath(QStringLiteral("out/index.html"));
        if (each.change)
            each.change(plan);
        store(plan);
        // Messages of the previous case would otherwise remain in the discussion, which is the
        // same for all cases.
        host->sessions.clear();
        const QUuid reply = host->append(session, each.role, each.reply);
        select(session);
        // Taken after the selection, so its own status request is not charged to the
        // reconciliation.
        const qsizetype requestsBefore = requests().size();
        // Replaces the text left by the selection, so that a recovery which should stay silent can
        // be told from one that wrote a message.
        model().setStatusMessage(QStringLiteral("<untouched>"));
        reconcile();

        if (!each.status.isEmpty()) {
            EXPECT_EQ(model().statusMessage(), each.status);
        }
        if (each.action.isEmpty())
            EXPECT_EQ(requests().size(), requestsBefore);
        else
            EXPECT_EQ(lastAction(), each.action);
        EXPECT_EQ(host->sessions[session].constLast().text, each.stripped.isEmpty() ? each.reply : each.stripped);
        const GoalExecutionPlan after = *stored(session);
        // An unstripped message means that nothing was applied, so the whole plan must equal the
        // one stored, and the checks for an applied checkpoint are skipped.
        if (each.stripped.isEmpty()) {
            EXPECT_EQ(after, plan);
            continue;
        }
        // The plan remembers which message its checkpoint came from.
        EXPECT_EQ(after.lastCheckpointMessageID, reply);
        if (each.check)
            each.check(after);
        // Once applied, never again: the message no longer holds the block.
        reconcile();
        // Compares the whole plan, so an attempt counted twice or a further step completed by the
        // second pass would show.
        EXPECT_EQ(stored(session), after);
    }
}
