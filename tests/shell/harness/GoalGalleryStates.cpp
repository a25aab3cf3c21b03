/*
 * Builds a goal, its plan and its chat for a named situation and hands them to the goal model, so
 * that the Goals screen can be shown without a model call. The show method first resets the shared
 * settings, then one branch fills a ShownState, mostly through the active and review lambdas, and
 * a single call at the end passes it on. The helpers above it make the plan, the snapshot and the
 * discussion, tied together by one session ID.
 */
#include "shell/harness/GoalGalleryStates.h"

#include "goals/GoalCenterModel.h"
#include "shell/InstallerViewModel.h"

#include <QtCore/QDateTime>
#include <QtQml/qqml.h>

namespace viewtest {

namespace {

using Step = GoalPlanStepStatus;

// The plan, the chat session and the selected session all carry this ID. If one of them differed,
// the plan would no longer belong to the discussion that is selected.
const QString goalGallerySessionID = QStringLiteral("quillmere-ui-chat-goal-gallery");

// Makes one step for each status given, so the list sets both the number of steps and their
// progress. An empty list gives a plan that has an output contract but no steps.
GoalExecutionPlan goalGalleryPlan(QList<Step> statuses, bool approved)
{
    GoalExecutionPlan plan;
    plan.sessionID = goalGallerySessionID;
    plan.objective = QStringLiteral("Build a small browser game about coastal speed records");
    plan.output = GoalOutputContract{
        .type = QStringLiteral("Playable browser game"),
        .format = QStringLiteral("HTML, CSS and JavaScript"),
        .location = QStringLiteral("~/Projects/coastal-speed/index.html"),
        .launch = QStringLiteral("Open index.html in a browser"),
        .completionCriteria = {QStringLiteral("The game starts from index.html"),
                               QStringLiteral("A lap timer records the best time")},
    };
    const QStringList titles{QStringLiteral("Sketch the level"),     QStringLiteral("Build the boat controls"),
                             QStringLiteral("Add the lap timer"),    QStringLiteral("Add sound"),
                             QStringLiteral("Write the start page"), QStringLiteral("Tune the difficulty"),
                             QStringLiteral("Test in two browsers"), QStringLiteral("Package the game")};
    // Step IDs count from 1 and titles wrap after eight. For complete, inProgress, pending the
    // result is step-1 "Sketch the level", step-2 "Build the boat controls" and step-3 "Add the
    // lap timer".
    for (int i = 0; i < statuses.size(); ++i) {
        GoalPlanStep step;
        step.id = QStringLiteral("step-%1").arg(i + 1);
        step.title = titles.value(i % titles.size());
        step.outcome = QStringLiteral("A working %1 in the project folder.").arg(step.title.toLower());
        step.completionCriteria = {QStringLiteral("Visible in the browser"), QStringLiteral("No console errors")};
        step.status = statuses.at(i);
        // A pending step has not been tried, so it keeps the default attempts, summary and
        // evidence. The others get their position as the number of attempts: 1 for step-1, 2 for
        // step-2.
        if (step.status != Step::pending) {
            step.attempts = i + 1;
            step.summary = QStringLiteral("Wrote %1 and checked it in the browser.").arg(step.title.toLower());
            step.evidence = {QStringLiteral("index.html written"), QStringLiteral("game.js 4.2 KB"),
                             QStringLiteral("style.css")};
        }
        plan.steps.append(step);
    }
    // A plan under review leaves approvedAt unset, which is what tells it from an approved one.
    // The date is fixed, so it is the same on each run.
    if (approved)
        plan.approvedAt = platform::ReferenceDate{30};
    return plan;
}

OpenClawGoalSnapshot goalGallerySnapshot(GoalLifecycleStatus status)
{
    OpenClawGoalSnapshot snapshot;
    snapshot.id = QStringLiteral("goal-1");
    snapshot.objective = QStringLiteral("Build a small browser game about coastal speed records");
    snapshot.status = status;
    // In milliseconds, 42 minutes before the call: 42 * 60 * 1000 = 2,520,000. An age worked out
    // from it therefore starts at 42 minutes whenever the page is opened.
    snapshot.createdAt = QDateTime::currentMSecsSinceEpoch() - 42 * 60 * 1000;
    snapshot.tokensUsed = 12345;
    snapshot.tokenBudget = 80000;
    return snapshot;
}

// Replaces the whole session list with one session of two messages, the user's request and an
// answer in the given role. A second call therefore swaps the answer instead of adding another
// message.
void goalGalleryDiscussion(InstallerViewModel *state, const QString &role, const QString &text)
{
    ChatSession session;
    session.id = goalGallerySessionID;
    session.title = QStringLiteral("Coastal Speed Level");
    ChatMessage ask;
    ask.role = QStringLiteral("user");
    ask.text = QStringLiteral("Continue the goal.");
    ChatMessage answer;
    answer.role = role;
    answer.text = text;
    session.messages = {ask, answer};
    state->chat()->setChatSessions({session});
}

} // namespace

void GoalGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<GoalGalleryStates>("Quillmere.ViewTest", 1, 0, "GoalStates",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * { return new GoalGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

// A null state or goal returns false before anything changes. An unknown name also returns false,
// but only after the shared settings, chat sessions and input fields have been reset; the goal
// model is then not given a new shown state.
bool GoalGalleryStates::show(InstallerViewModel *state, GoalCenterModel *goal, const QString &situation)
{
    if (!state || !goal)
        return false;
    using Status = GoalLifecycleStatus;
    state->models()->setHasExistingOpenClawSetup(true);
    state->models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
    state->models()->setOpenRouterApiKey(QStringLiteral("sk-or-gallery"));
    state->models()->setSelectedOpenRouterModel(QStringLiteral("openrouter/anthropic/claude-sonnet-4"));
    state->models()->setSelectedChatModel(QStringLiteral("openrouter/anthropic/claude-sonnet-4"));
    // Sending, sessions and the three input fields are cleared because an earlier situation may
    // have filled them. Branches that need them set them again below.
    state->chat()->setChatIsSending(false);
    state->chat()->setChatSessions({});
    goal->setProjectName(QString());
    goal->setObjective(QString());
    goal->setOutputHint(QString());

    // Starts from defaults on each call, so flags such as isBusy or continuousRunEnabled do not
    // carry over from the situation shown before.
    GoalCenterModel::ShownState shown;
    shown.statusMessage = GoalCenterModel::welcomeMessage;
    // The reply ends with a progress block on a line of its own. It goes into the message as plain
    // text, just as written here.
    const QString answer = QStringLiteral("Step 2 is done: the boat turns with the arrow keys and the wake follows it.\n"
                                          "<quillmere_progress>{\"status\":\"complete\"}</quillmere_progress>");
    // Sets up an approved plan with a goal snapshot and an assistant reply. It writes into shown
    // by reference and sets the status message, so a branch that wants another message must assign
    // it after this call.
    const auto active = [&](Status status, QList<Step> steps) {
        goalGalleryDiscussion(state, QStringLiteral("assistant"), answer);
        shown.selectedChatSessionID = goalGallerySessionID;
        shown.snapshot = goalGallerySnapshot(status);
        shown.plan = goalGalleryPlan(steps, true);
        shown.statusMessage = QStringLiteral("Goal state read.");
    };
    // Sets up a plan awaiting approval. No snapshot is set, since no goal has been started from
    // the plan yet.
    const auto review = [&](QList<Step> steps) {
        shown.selectedChatSessionID = goalGallerySessionID;
        goalGalleryDiscussion(state, QStringLiteral("assistant"), QStringLiteral("Here is the proposed plan."));
        shown.plan = goalGalleryPlan(steps, false);
        shown.statusMessage = QStringLiteral("Review the output and the plan, then approve it.");
    };
    // Nothing to add to the reset values, but the name needs its own branch: without it the chain
    // would end in the last else and return false.
    if (situation == QLatin1String("newGoalEmpty")) {
    } else if (situation == QLatin1String("newGoalFilled") || situation == QLatin1String("newGoalGenerating")) {
        goal->setProjectName(QStringLiteral("Coastal Speed Level"));
        goal->setObjective(QStringLiteral("A small browser game where a boat races along the coast against the clock."));
        goal->setOutputHint(QStringLiteral("a playable browser game"));
        if (situation == QLatin1String("newGoalGenerating")) {
            shown.isGeneratingPlan = true;
            shown.statusMessage = QStringLiteral("Asking the model for an output contract and a plan...");
            // Generating is shown in two places, the flag in the shown state and the sending flag
            // of the chat, and both are set here.
            state->chat()->setChatIsSending(true);
        }
    } else if (situation == QLatin1String("newGoalLarge")) {
        goal->setProjectName(QStringLiteral("Coastal Speed Level"));
        // The sentence has 32 characters with its trailing space, so 300 copies make an objective
        // of 9,600 characters.
        goal->setObjective(QString(QStringLiteral("Describe every level in detail. ")).repeated(300));
    } else if (situation == QLatin1String("review1")) {
        review({Step::pending});
    } else if (situation == QLatin1String("review2")) {
        review({Step::pending, Step::pending});
    } else if (situation == QLatin1String("review8")) {
        // The parentheses select the constructor taking a count and a value: eight pending steps,
        // which use each of the eight titles once.
        review(QList<Step>(8, Step::pending));
    } else if (situation == QLatin1String("reviewIssue")) {
        review({Step::pending, Step::pending, Step::pending});
        // The plan exists only after review has run, so the location is cleared afterwards. The
        // rest of the output contract stays filled.
        shown.plan->output.location.clear();
    } else if (situation == QLatin1String("active")) {
        active(Status::active, {Step::complete, Step::inProgress, Step::pending});
    } else if (situation == QLatin1String("activeRunning")) {
        active(Status::active, {Step::complete, Step::inProgress, Step::pending});
        shown.continuousRunEnabled = true;
    } else if (situation == QLatin1String("activeWorking")) {
        active(Status::active, {Step::complete, Step::inProgress, Step::pending});
        shown.continuousRunEnabled = true;
        shown.isBusy = true;
        state->chat()->setChatIsSending(true);
    } else if (situation == QLatin1String("paused")) {
        active(Status::paused, {Step::complete, Step::complete, Step::complete});
        shown.statusMessage = QStringLiteral("Pausing Goal...");
    } else if (situation == QLatin1String("blocked")) {
        active(Status::blocked, {Step::complete, Step::blocked, Step::pending});
        shown.statusMessage = QStringLiteral("The step failed twice without progress.");
    } else if (situation == QLatin1String("completeEarly")) {
        // The goal is complete although its third step is still pending, unlike "complete" below,
        // where all three steps are done.
        active(Status::complete, {Step::complete, Step::complete, Step::pending});
    } else if (situation == QLatin1String("complete")) {
        active(Status::complete, {Step::complete, Step::complete, Step::complete});
    } else if (situation == QLatin1String("budgetLimited")) {
        active(Status::budgetLimited, {Step::complete, Step::inProgress});
    } else if (situation == QLatin1String("planRequired")) {
        active(Status::active, {});
        // Removes the plan that the lambda just made, leaving a goal with no plan at all. The
        // "planEmpty" branch keeps its plan, which has zero steps.
        shown.plan.reset();
    } else if (situation == QLatin1String("planEmpty")) {
        active(Status::complete, {});
    } else if (situation == QLatin1String("latestError")) {
        active(Status::paused, {Step::complete, Step::inProgress, Step::pending});
        // Replaces the discussion made by the lambda with one whose answer has the role "error".
        // The session ID is the same, so the selection still points to it.
        goalGalleryDiscussion(state, QStringLiteral("error"), QStringLiteral("LLM request failed: the model timed out."));
    } else {
        return false;
    }
    // The goal model gets the finished state in one call, so it is not handed a half-filled
    // situation.
    goal->showStateForViewChecks(shown);
    return true;
}

} // namespace viewtest
