/*
 * Drives the goal model from outside and judges it by three traces: the requests that reach the
 * controller, the status line, and the plans left in the in-memory preferences. The rule tests
 * call static functions with tables of cases and need no model. The fixture tests store plans
 * first, select a discussion so that the model loads its plan and asks for the goal's status, and
 * then run actions, whose callbacks arrive later on the main thread. Some tests deliberately skip
 * that wait to change the selection while an action is still under way.
 */
#include "goals/GoalBridgeFixture.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanSamples.h"
#include "goals/GoalPlanStore.h"
#include "maintenance/MaintenanceError.h"
#include "support/MainThreadWait.h"

#include <QtCore/QMutex>

using Step = GoalPlanStepStatus;

namespace {

// Compared whole with the status line, so a change to the model's wording has to be repeated here.
const QString goalReplacedText = QStringLiteral(
    "Quillmere stopped because the native OpenClaw Goal attached to this plan was replaced or cleared. The plan was "
    "preserved and no replacement Goal was changed.");

// The goal model over the fake controller, an in-memory store and a configured chat agent "main"
// whose state and workspace are /state and /workspace.
class GoalCenterTest : public GoalBridgeTest
{
protected:
    // The base class is complete before the members are built, so its surroundings() can be used
    // for bridge here.
    GoalCenterTest()
        : bridge(surroundings())
    {
    }

    GoalCenterModel &model()
    {
        // Built on first use, so a test can fill the preferences before the model is constructed.
        // Later calls return the same object, and with it the selection, snapshot and status line
        // of earlier steps.
        if (!m_model) {
            GoalCenterModel::Services services;
            services.bridge = &bridge;
            services.preferences = preferences.get();
            // Looks chatAgent up at the time of the call instead of capturing its value, so a test
            // can take the agent away from a model that already exists.
            services.resolvedChatAgentID = [this] { QMutexLocker lock(&mutex); return chatAgent; };
            services.runtimeBinding = [this](const QString &) {
                QMutexLocker lock(&mutex);
                // A set bindingFailure makes the lookup throw, and the tests expect its text to
                // come out as the status line. Otherwise the paths returned are the ones
                // approvedPlan() writes, so a plan matches unless a test alters it.
                if (bindingFailure)
                    throw MaintenanceError(*bindingFailure);
                return GoalWorkspaceBinding::RuntimeBinding{QStringLiteral("/state"), QStringLiteral("/workspace")};
            };
            // Records the command and runs nothing. The exit code alone decides how the compaction
            // ends, as the output is empty.
            services.runShell = [this](const QString &command) {
                QMutexLocker lock(&mutex);
                shellCommands.append(command);
                return ShellResult{shellExit, QString()};
            };
            services.now = countingGoalClock();
            m_model = std::make_unique<GoalCenterModel>(services);
        }
        return *m_model;
    }

    // An approved plan of discussion `sessionID`, attached to the fake's goal when `goalID` is set.
    GoalExecutionPlan approvedPlan(const QString &sessionID, std::optional<QString> goalID = QStringLiteral("goal-1"),
                                   std::initializer_list<Step> steps = {Step::inProgress, Step::pending})
    {
        // The default steps leave the first one in progress, which makes a selection report an
        // interrupted goal. Tests that expect another status line pass other steps or change the
        // first one.
        GoalExecutionPlan plan = sampleGoalPlan(steps);
        plan.sessionID = sessionID;
        plan.objective = QStringLiteral("Write the report");
        plan.approvedAt = platform::ReferenceDate{30};
        plan.nativeGoalID = goalID;
        // The binding is filled in as a whole or left out. Without a goal id the plan is approved
        // but unattached, which is the state that start() turns into an attached one.
        if (goalID) {
            plan.nativeAgentID = QStringLiteral("main");
            plan.nativeStatePath = QStringLiteral("/state");
            plan.nativeWorkspacePath = QStringLiteral("/workspace");
        }
        return plan;
    }
    // Goes straight to the preferences, past the model, so a stored plan takes effect at the next
    // selection. stored() reads the same way and so shows what was really saved, not what the
    // model holds in memory.
    void store(const GoalExecutionPlan &plan) { GoalPlanStore::save(plan, *preferences); }
    std::optional<GoalExecutionPlan> stored(const QString &sessionID) { return GoalPlanStore::load(sessionID, *preferences); }

    // Runs an operation to its end on the main thread.
    template <typename Operation>
    void run(Operation operation)
    {
        // The assertion below leaves only this helper when the wait runs out: the failure is
        // recorded, but the calling test carries on with its next line.
        bool finished = false;
        // The variadic lambda accepts a callback with or without arguments, so one helper serves
        // operations of different shapes.
        operation([&finished](auto...) { finished = true; });
        ASSERT_TRUE(MainThreadWait::until([&] { return finished; }));
    }
    bool perform(const std::function<void(std::function<void(bool)>)> &action)
    {
        // Kept optional to tell "not called back yet" from "called back with false". A plain bool
        // would end the wait at once or not at all for one of the two results.
        std::optional<bool> result;
        action([&result](bool value) { result = value; });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function returning bool. A timeout is recorded and reported as false.
        EXPECT_TRUE(MainThreadWait::until([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    void select(const QString &sessionID, const std::optional<QString> &projectName = std::nullopt)
    {
        // Waits until the selection has finished, including the status request it may send. Tests
        // about switching in the middle of an action call selectSession() directly instead.
        run([&](auto done) { model().selectSession(sessionID, projectName, [done] { done(); }); });
    }

    std::unique_ptr<platform::Preferences> preferences = platform::Preferences::makeInMemory();
    OpenClawGoalBridge bridge;
    // Held by the service callbacks while they use the four fields below.
    QMutex mutex;
    std::optional<QString> chatAgent = QStringLiteral("main");
    std::optional<QString> bindingFailure;
    QStringList shellCommands;
    int shellExit = 0;

private:
    // Declared last and therefore destroyed first, while the bridge, preferences and mutex that it
    // or its callbacks point to still exist. Moving it further up would break that.
    std::unique_ptr<GoalCenterModel> m_model;
};

} // namespace

// Each character that is not a letter, digit or hyphen turns into one hyphen, and "-goal" is
// appended. Characters are counted as a reader sees them: the thumb with its skin tone and the
// two-part flag give one hyphen each, so "👍🏽x🇫🇷" becomes "-x-" and then "-x--goal".
TEST(GoalCenterRules, RuntimeSessionIDKeepsLettersDigitsAndHyphensOfAnyScript)
{
    struct Case
    {
        QString sessionID;
        QString expected;
    };
    // An e followed by a combining accent has to come out as it went in, neither composed into one
    // code point nor with the accent replaced by a hyphen.
    const QString decomposed = QStringLiteral("cafe\u0301");
    for (const Case &c : {
             Case{QString(), QStringLiteral("-goal")},
             Case{QStringLiteral("quillmere-ui-chat-6F1C"), QStringLiteral("quillmere-ui-chat-6F1C-goal")},
             Case{QStringLiteral("a b/c_d.e"), QStringLiteral("a-b-c-d-e-goal")},
             Case{QStringLiteral("café"), QStringLiteral("café-goal")},
             Case{decomposed, decomposed + QStringLiteral("-goal")},
             Case{QStringLiteral("Ωμέγα٣"), QStringLiteral("Ωμέγα٣-goal")},
             Case{QStringLiteral("👍🏽x🇫🇷"), QStringLiteral("-x--goal")},
         }) {
        SCOPED_TRACE(c.sessionID.toStdString());
        EXPECT_EQ(GoalCenterModel::runtimeSessionID(c.sessionID), c.expected);
    }
    // The part before the suffix is cut to 120 characters: 200 letters leave 120, and the five of
    // "-goal" make 125.
    EXPECT_EQ(GoalCenterModel::runtimeSessionID(QString(200, QLatin1Char('a'))).size(), 125);
    // Each family is one visible character made of eight UTF-16 units. Cutting the raw string at
    // 120 units would leave 15 families and so 15 hyphens; the expected 120 show that the limit
    // does not count units of the input.
    QString emoji;
    for (int i = 0; i < 200; ++i)
        emoji += QStringLiteral("👩‍👩‍👧");
    EXPECT_EQ(GoalCenterModel::runtimeSessionID(emoji), QString(120, QLatin1Char('-')) + QStringLiteral("-goal"));
}

// The base plan and goal agree in everything, and the cases then disturb the approval, goal id,
// agent or workspace to show which of them refuses the match.
TEST(GoalCenterRules, ANativeGoalMatchesOnlyTheAttachedPlan)
{
    GoalExecutionPlan plan = sampleGoalPlan({Step::pending, Step::pending});
    plan.approvedAt = platform::ReferenceDate{1};
    plan.nativeGoalID = QStringLiteral("g");
    plan.nativeAgentID = QStringLiteral("main");
    plan.nativeStatePath = QStringLiteral("/s");
    plan.nativeWorkspacePath = QStringLiteral("/w");
    const OpenClawGoalSnapshot goal{QStringLiteral("g"), QStringLiteral("o")};
    const OpenClawGoalSnapshot other{QStringLiteral("h"), QStringLiteral("o")};
    // Keeps the whole binding, so the missing approval is the only thing that can refuse it.
    GoalExecutionPlan draft = plan;
    draft.approvedAt.reset();
    GoalExecutionPlan noWorkspace = plan;
    noWorkspace.nativeWorkspacePath = QString();
    // Two empty ids count as equal. The ids are only compared, while an empty workspace path is
    // refused outright.
    GoalExecutionPlan emptyGoalID = plan;
    emptyGoalID.nativeGoalID = QString();
    OpenClawGoalSnapshot emptyID = goal;
    emptyID.id = QString();
    struct Case
    {
        const char *name;
        GoalExecutionPlan plan;
        std::optional<OpenClawGoalSnapshot> snapshot;
        // Without a value the agent is left out of the comparison; with one it must equal the
        // plan's, so "ops" fails against "main".
        std::optional<QString> agent;
        bool matches;
    };
    for (const Case &c : {
             Case{"any agent", plan, goal, std::nullopt, true},
             Case{"same agent", plan, goal, QStringLiteral("main"), true},
             Case{"other agent", plan, goal, QStringLiteral("ops"), false},
             Case{"other goal", plan, other, std::nullopt, false},
             Case{"no snapshot", plan, std::nullopt, std::nullopt, false},
             Case{"draft", draft, goal, std::nullopt, false},
             Case{"empty workspace", noWorkspace, goal, std::nullopt, false},
             Case{"empty goal id is not refused", emptyGoalID, emptyID, std::nullopt, true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GoalCenterModel::nativeGoalMatches(c.plan, c.snapshot, c.agent), c.matches);
    }
}

// An active goal fits every plan listed here. Complete fits only when all steps are complete, and
// blocked only when the current step is blocked. Paused and the two limit states fit none of these
// plans.
TEST(GoalCenterRules, ANativeStatusFitsThePlansProgress)
{
    using S = GoalLifecycleStatus;
    // Two cases settle less obvious points. With a blocked step before one in progress, the step
    // in progress is the current one, so blocked does not fit. A plan without steps does not count
    // as complete, although no step is left open.
    struct Case
    {
        const char *name;
        GoalExecutionPlan plan;
        QList<S> compatible;
    };
    const QList<S> all{S::active, S::paused, S::blocked, S::complete, S::usageLimited, S::budgetLimited};
    for (const Case &c : {
             Case{"all complete", sampleGoalPlan({Step::complete, Step::complete}), {S::active, S::complete}},
             Case{"current blocked", sampleGoalPlan({Step::complete, Step::blocked, Step::pending}), {S::active, S::blocked}},
             Case{"in progress before blocked", sampleGoalPlan({Step::blocked, Step::inProgress}), {S::active}},
             Case{"pending", sampleGoalPlan({Step::pending}), {S::active}},
             Case{"no steps", sampleGoalPlan({}), {S::active}},
         }) {
        SCOPED_TRACE(c.name);
        for (S status : all) {
            OpenClawGoalSnapshot snapshot;
            snapshot.status = status;
            EXPECT_EQ(GoalCenterModel::nativeGoalStatusIsCompatible(c.plan, snapshot), c.compatible.contains(status))
                << goalRawValue(status).toStdString();
        }
        // Without a snapshot there is nothing to fit, even for plans that accept several states.
        EXPECT_FALSE(GoalCenterModel::nativeGoalStatusIsCompatible(c.plan, std::nullopt));
    }
}

// The key stands in single quotes for the shell. A quote inside it closes the string, is added in
// double quotes and opens the string again, so o'neil becomes 'o'"'"'neil'. Unescaped, the rest of
// the key would be read as shell syntax.
TEST(GoalCenterRules, TheCompactionCommandQuotesTheKeyAndNeedsOneLine)
{
    EXPECT_EQ(GoalCenterModel::compactionCommand(QStringLiteral("o'neil"), QStringLiteral("abc"), 0),
              QStringLiteral("openclaw --no-color sessions compact 'agent:o'\"'\"'neil:explicit:abc-goal' --max-lines 1 "
                             "--timeout 30000 --json 2>&1"));
    // Line counts below one are raised to one, both for 0 above and for -3 here, while 40 passes
    // through. The space after the number keeps "1" from also matching 10 or 100.
    EXPECT_TRUE(GoalCenterModel::compactionCommand(QStringLiteral("main"), QStringLiteral("abc"), -3)
                    .contains(QLatin1String("--max-lines 1 ")));
    EXPECT_TRUE(GoalCenterModel::compactionCommand(QStringLiteral("main"), QStringLiteral("abc"), 40)
                    .contains(QLatin1String("--max-lines 40 ")));
}

TEST_F(GoalCenterTest, StartsWithTheStoredSelectionAndTheWelcome)
{
    // Has to come before the first model() call, which constructs the model and with it reads the
    // stored selection.
    preferences->set(GoalPlanStore::selectedSessionKey, QStringLiteral("chat-7"));
    EXPECT_EQ(model().selectedChatSessionID(), QStringLiteral("chat-7"));
    EXPECT_EQ(model().statusMessage(), GoalCenterModel::welcomeMessage);
    EXPECT_FALSE(model().hasPlan());
    EXPECT_TRUE(lines(QStringLiteral("starts")).isEmpty()); // nothing started at construction

    // Stopping is allowed when no run is going on, and the given reason still becomes the status
    // line.
    model().stopContinuousRun(QStringLiteral("Stopped."));
    EXPECT_FALSE(model().continuousRunEnabled());
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Stopped."));
}

TEST_F(GoalCenterTest, ActionsWithoutADiscussionOrWhileBusySendNothing)
{
    // Both the objective and the discussion are missing here, and the message names the objective,
    // so that check comes first. pause() below needs no objective and gets as far as the missing
    // discussion.
    EXPECT_FALSE(perform([&](auto done) { model().start(std::nullopt, done); }));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Describe the result you want first."));
    run([&](auto done) { model().pause([done] { done(); }); });
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Choose a discussion first."));
    EXPECT_FALSE(model().isBusy());

    // A marker text makes silence visible: a refresh without a discussion calls back but leaves
    // the status line alone, where an action would have written its complaint.
    model().setStatusMessage(QStringLiteral("unchanged"));
    run([&](auto done) { model().refresh([done] { done(); }); });
    EXPECT_EQ(model().statusMessage(), QStringLiteral("unchanged"));

    select(QStringLiteral("chat-1"));
    // Not waited for on purpose. The model is busy as soon as pause() returns, so the refresh
    // below meets a running action; it must still call back, or run() would time out.
    model().pause();
    ASSERT_TRUE(model().isBusy());
    model().setStatusMessage(QStringLiteral("unchanged"));
    run([&](auto done) { model().refresh([done] { done(); }); }); // busy: nothing
    EXPECT_EQ(model().statusMessage(), QStringLiteral("unchanged"));
    ASSERT_TRUE(MainThreadWait::until([&] { return !model().isBusy(); }));
    EXPECT_EQ(requests().size(), 2); // the selection's status and the pause
}

TEST_F(GoalCenterTest, AnActionSendsUnderTheOwningAgentAndAppliesTheReply)
{
    // The space in the id turns into a hyphen in the session key, which shows that the key is
    // built from the cleaned id.
    select(QStringLiteral("chat 1"));
    const QJsonObject status = requests().constLast();
    EXPECT_EQ(status.value(QLatin1String("sessionKey")).toString(), QStringLiteral("agent:main:explicit:chat-1-goal"));
    ASSERT_TRUE(model().hasSnapshot());
    EXPECT_EQ(model().snapshotAgentID(), QStringLiteral("main"));
    EXPECT_EQ(model().objective(), QStringLiteral("Write the report"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Goal updated."));
    EXPECT_TRUE(model().lastRefresh().isValid());

    // A note is trimmed and sent even when nothing is left; goal id and stamp come from the snapshot.
    model().setNote(QStringLiteral("  \n"));
    run([&](auto done) { model().pause([done] { done(); }); });
    const QJsonObject pause = requests().constLast();
    // Compared as a JSON value because a missing key reads as undefined, which differs from an
    // empty string. toString() would give an empty text for both.
    EXPECT_EQ(pause.value(QLatin1String("note")), QJsonValue(QString()));
    EXPECT_EQ(pause.value(QLatin1String("goalId")).toString(), QStringLiteral("goal-1"));
    EXPECT_EQ(pause.value(QLatin1String("expectedUpdatedAt")).toInteger(), 101);
    EXPECT_EQ(model().snapshot()->status, GoalLifecycleStatus::paused);

    // An approved plan's own agent is used; without one and without a chat agent nothing is sent.
    GoalExecutionPlan plan = approvedPlan(QStringLiteral("chat-2"));
    plan.nativeAgentID = QStringLiteral("planner");
    store(plan);
    select(QStringLiteral("chat-2"));
    EXPECT_TRUE(requests().constLast().value(QLatin1String("sessionKey")).toString().startsWith(QLatin1String("agent:planner:")));
    // chat-3 has no plan to name an agent, so it depends on the chat agent that has just been
    // removed.
    chatAgent.reset();
    select(QStringLiteral("chat-3"));
    EXPECT_EQ(model().statusMessage(),
              QStringLiteral("Select an owning OpenClaw agent before using Goals. Existing sessions were left unchanged."));
    // The chat agent is still missing, but this plan names its own, so the selection gets as far
    // as the binding lookup and reports that error instead.
    bindingFailure = QStringLiteral("Two profiles match.");
    select(QStringLiteral("chat-2"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Two profiles match."));
    // The status of "chat 1", its pause and the first status of chat-2. The two refused selections
    // added none.
    EXPECT_EQ(requests().size(), 3);
}

TEST_F(GoalCenterTest, APlanBoundElsewhereIsRefusedAndAReplacedGoalStopsTheRun)
{
    // The saved path differs from the one runtimeBinding returns, which can be found out locally,
    // so the refusal comes before any request.
    GoalExecutionPlan moved = approvedPlan(QStringLiteral("chat-moved"));
    moved.nativeWorkspacePath = QStringLiteral("/old-workspace");
    store(moved);
    select(QStringLiteral("chat-moved"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("The selected OpenClaw profile or agent workspace no longer "
                                                      "matches this Quillmere Goal plan. No Goal was changed."));
    EXPECT_TRUE(requests().isEmpty());

    // The plan is attached to goal-0 while the controller answers with goal-1. This only shows in
    // the reply, so the snapshot holds the new goal while the plan stays exactly as saved.
    const GoalExecutionPlan replaced = approvedPlan(QStringLiteral("chat-replaced"), QStringLiteral("goal-0"));
    store(replaced);
    select(QStringLiteral("chat-replaced"));
    EXPECT_EQ(model().statusMessage(), goalReplacedText);
    EXPECT_EQ(model().snapshot()->id, QStringLiteral("goal-1"));
    EXPECT_EQ(model().plan(), replaced);
    EXPECT_FALSE(model().isBusy());

    // Only white space around the objective differs: the goal is still the plan's.
    GoalExecutionPlan spaced = approvedPlan(QStringLiteral("chat-spaced"));
    spaced.objective = QStringLiteral("  Write the report\n");
    // With the step still in progress, the selection would end with the message about an
    // interrupted goal and hide the "Goal updated." that is checked here.
    spaced.steps[0].status = Step::pending;
    store(spaced);
    select(QStringLiteral("chat-spaced"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Goal updated."));
}

TEST_F(GoalCenterTest, StartAttachesAnApprovedPlanAndAReplyWithoutGoalKeepsTheObjective)
{
    // Replies are counted from the first request: the selection's status is 1, the start 2 and the
    // pause 3, so the pause gets the answer without a goal.
    scenario("reply 3 nogoal\n");
    store(approvedPlan(QStringLiteral("chat-new"), std::nullopt));
    select(QStringLiteral("chat-new"));
    model().setObjective(QStringLiteral("  Write the report  "));
    EXPECT_TRUE(perform([&](auto done) { model().start(80000, done); }));
    const QJsonObject start = requests().constLast();
    EXPECT_EQ(start.value(QLatin1String("objective")).toString(), QStringLiteral("Write the report"));
    EXPECT_EQ(start.value(QLatin1String("tokenBudget")).toInteger(), 80000);
    EXPECT_FALSE(start.contains(QLatin1String("goalId")));
    // The binding has to reach the saved plan as well as the one in memory, or it would be gone
    // after the next selection.
    for (const std::optional<GoalExecutionPlan> &plan : {model().plan(), stored(QStringLiteral("chat-new"))}) {
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->nativeGoalID, QStringLiteral("goal-1"));
        EXPECT_EQ(plan->nativeAgentID, QStringLiteral("main"));
        EXPECT_EQ(plan->nativeStatePath, QStringLiteral("/state"));
        EXPECT_EQ(plan->nativeWorkspacePath, QStringLiteral("/workspace"));
    }

    // Differs from the goal's own objective, so any overwriting by the reply without a goal would
    // show.
    model().setObjective(QStringLiteral("Kept"));
    run([&](auto done) { model().pause([done] { done(); }); });
    EXPECT_FALSE(model().hasSnapshot());
    EXPECT_EQ(model().objective(), QStringLiteral("Kept"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("No goal."));

    // Without an approved plan nothing is attached.
    select(QStringLiteral("chat-draft"));
    model().setObjective(QStringLiteral("Draft goal"));
    EXPECT_TRUE(perform([&](auto done) { model().start(std::nullopt, done); }));
    EXPECT_FALSE(model().hasPlan());
    // No budget means that the key is absent, not that it is sent as zero.
    EXPECT_FALSE(requests().constLast().contains(QLatin1String("tokenBudget")));
}

TEST_F(GoalCenterTest, SelectionLoadsThePlanAndReportsWhereTheGoalStands)
{
    // An empty id is a valid selection: it is saved as such and sends no request.
    select(QString());
    EXPECT_EQ(preferences->get(GoalPlanStore::selectedSessionKey), QString());
    EXPECT_TRUE(requests().isEmpty());

    // A blank project name leaves the old one in place, whereas a name with text is taken over
    // with its outer spaces.
    model().setProjectName(QStringLiteral("Old"));
    select(QStringLiteral("chat-a"), QStringLiteral("   "));
    EXPECT_EQ(model().projectName(), QStringLiteral("Old"));
    select(QStringLiteral("chat-a"), QStringLiteral(" Timer "));
    EXPECT_EQ(model().projectName(), QStringLiteral(" Timer "));

    store(approvedPlan(QStringLiteral("chat-run")));
    select(QStringLiteral("chat-run"));
    EXPECT_EQ(model().statusMessage(), QStringLiteral("Goal interrupted during Step 1. Resume when ready."));
    EXPECT_EQ(preferences->get(GoalPlanStore::selectedSessionKey), QStringLiteral("chat-run"));

    GoalExecutionPlan finished = approvedPlan(QStringLiteral("chat-done"), std::nullopt, {Step::complete, Step::complete});
    // Nothing creates this file, so the finished plan does not hold up when it is loaded. Its last
    // step goes back to in progress, and that change is saved too.
    finished.output.location = home.filePath(QStringLiteral("missing.html"));
    store(finished);
    select(QStringLiteral("chat-done"));
    EXPECT_TRUE(model().statusMessage().startsWith(QLatin1String("Completion was reopened: ")));
    EXPECT_EQ(stored(QStringLiteral("chat-done"))->steps.last().status, Step::inProgress);

    // Resets the selection and what the model shows, but leaves the plan of the discussion just
    // left in the preferences.
    model().beginNewGoal();
    EXPECT_EQ(model().selectedChatSessionID(), QString());
    EXPECT_EQ(preferences->get(GoalPlanStore::selectedSessionKey), QString());
    EXPECT_FALSE(model().hasPlan());
    EXPECT_FALSE(model().hasSnapshot());
    EXPECT_EQ(model().statusMessage(), GoalCenterModel::welcomeMessage);
    EXPECT_TRUE(stored(QStringLiteral("chat-done")));
}

TEST_F(GoalCenterTest, ClearRemovesThePlanOnlyOnSuccess)
{
    // Reply 1 answers the selection and reply 2 the first clear, so the second clear is the one
    // that succeeds. Deleting the plan before the reply would lose it on the first attempt.
    scenario("reply 2 fail Goal is busy.\n");
    store(approvedPlan(QStringLiteral("chat-c")));
    select(QStringLiteral("chat-c"));
    run([&](auto done) { model().clear([done] { done(); }); });
    EXPECT_EQ(model().statusMessage(), QStringLiteral("The native Goal could not be cleared. The Quillmere plan was "
                                                      "preserved so you can retry safely."));
    EXPECT_TRUE(stored(QStringLiteral("chat-c")));
    EXPECT_EQ(model().selectedChatSessionID(), QStringLiteral("chat-c"));

    run([&](auto done) { model().clear([done] { done(); }); });
    EXPECT_FALSE(stored(QStringLiteral("chat-c")));
    EXPECT_EQ(model().selectedChatSessionID(), QString());
    EXPECT_FALSE(model().hasPlan());
    EXPECT_EQ(requests().constLast().value(QLatin1String("action")).toString(), QStringLiteral("clear"));
}

TEST_F(GoalCenterTest, ASwitchDuringAWaitNeverCarriesOneGoalIntoAnotherDiscussion)
{
    store(approvedPlan(QStringLiteral("chat-a")));
    store(approvedPlan(QStringLiteral("chat-b")));
    select(QStringLiteral("chat-a"));

    // Clear: A's plan goes, B's stays and B stays selected.
    bool cleared = false;
    // Neither call is waited for, so the clear's reply arrives when B is already selected. The
    // model has to remember which discussion the clear was for.
    model().clear([&] { cleared = true; });
    model().selectSession(QStringLiteral("chat-b"), std::nullopt);
    EXPECT_FALSE(model().hasSnapshot()); // a new selection never shows the old goal
    ASSERT_TRUE(MainThreadWait::until([&] { return cleared && !model().isBusy(); }));
    EXPECT_FALSE(stored(QStringLiteral("chat-a")));
    EXPECT_TRUE(stored(QStringLiteral("chat-b")));
    EXPECT_EQ(model().selectedChatSessionID(), QStringLiteral("chat-b"));
    EXPECT_TRUE(model().hasPlan());

    // Start: the goal started for C is neither shown on nor bound to D.
    store(approvedPlan(QStringLiteral("chat-c"), std::nullopt));
    // Both plans are unattached, so a goal id appearing in D could only have come from the start
    // made for C.
    store(approvedPlan(QStringLiteral("chat-d"), std::nullopt));
    select(QStringLiteral("chat-c"));
    std::optional<bool> started;
    model().setObjective(QStringLiteral("Write the report"));
    model().start(std::nullopt, [&](bool result) { started = result; });
    model().selectSession(QStringLiteral("chat-d"), std::nullopt);
    ASSERT_TRUE(MainThreadWait::until([&] { return started.has_value(); }));
    EXPECT_FALSE(model().isBusy());
    EXPECT_FALSE(model().hasSnapshot());
    EXPECT_EQ(model().snapshotAgentID(), std::nullopt);
    EXPECT_EQ(model().plan()->nativeGoalID, std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("chat-d"))->nativeGoalID, std::nullopt);
    // The last request is still C's, so selecting D during the start sent no status request of its
    // own.
    EXPECT_TRUE(requests().constLast().value(QLatin1String("sessionKey")).toString().endsWith(QLatin1String(":chat-c-goal")));

    // Compaction: the transcript compacted is the one selected when asked.
    std::optional<bool> compacted;
    // The 0 asks for the minimum and reaches the shell as 1. The command must name chat-d although
    // chat-e is selected by the time it ends.
    model().compactGoalTranscript(0, [&](bool result) { compacted = result; });
    model().selectSession(QStringLiteral("chat-e"), std::nullopt);
    ASSERT_TRUE(MainThreadWait::until([&] { return compacted.has_value() && !model().isBusy(); }));
    EXPECT_TRUE(*compacted);
    EXPECT_EQ(shellCommands, QStringList{GoalCenterModel::compactionCommand(QStringLiteral("main"), QStringLiteral("chat-d"), 1)});
}

TEST_F(GoalCenterTest, CompactionNeedsAnAgentAndSucceedsOnlyOnExitZero)
{
    select(QStringLiteral("chat-a"));
    // A non-zero exit still leaves a recorded command. The second attempt, without an agent, fails
    // before the shell, which is why the count stays at one.
    shellExit = 78;
    EXPECT_FALSE(perform([&](auto done) { model().compactGoalTranscript(1, done); }));
    chatAgent.reset();
    EXPECT_FALSE(perform([&](auto done) { model().compactGoalTranscript(1, done); }));
    EXPECT_EQ(shellCommands.size(), 1);
}
