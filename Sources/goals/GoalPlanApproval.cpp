/*
 * Takes a goal plan from the planning request through draft editing and approval to a running
 * native goal. Planning sends a request, polls until the chat is idle and parses the reply into a
 * draft; approval stamps a copy, publishes it and attaches it to a native goal, and a failed
 * attachment takes the approval back. Waits are continuations, so another discussion may be
 * selected when they end: the session id is captured before a wait and compared after it. Plan
 * changes go both to the model and to GoalPlanStore, which lets an approval be undone for a
 * discussion that is no longer shown.
 */
#include "goals/GoalCenterModel.h"

#include "goals/GoalPlanParser.h"
#include "goals/GoalPlanStore.h"

namespace {

constexpr int goalPlanningPollMilliseconds = 250;
constexpr qint64 goalLocalTokenBudget = 80000;
// Bounds for adding and removing draft steps: at eight nothing more is added, at two nothing more
// is removed.
constexpr qsizetype goalDraftMostSteps = 8;
constexpr qsizetype goalDraftFewestSteps = 2;

std::optional<qint64> goalTokenBudget(const GoalRunHost &host)
{
    // A model that is not local gets no budget at all, which is different from a budget of zero.
    return host.goalModelIsLocal() ? std::optional(goalLocalTokenBudget) : std::nullopt;
}

// Turns an approved plan back into an unattached draft; the steps and their progress stay as they
// are.
void goalClearApproval(GoalExecutionPlan &plan)
{
    plan.approvedAt.reset();
    plan.nativeGoalID.reset();
    plan.nativeAgentID.reset();
    plan.nativeStatePath.reset();
    plan.nativeWorkspacePath.reset();
}

} // namespace

void GoalCenterModel::setGeneratingPlan(bool value)
{
    if (m_isGeneratingPlan == value)
        return;
    m_isGeneratingPlan = value;
    emit isGeneratingPlanChanged();
}

// --- Planning

void GoalCenterModel::generatePlan(std::shared_ptr<GoalRunHost> host)
{
    const QString objective = m_objective.trimmed();
    if (objective.isEmpty())
        return setStatusMessage(QStringLiteral("Describe the result you want first."));
    if (!host || !host->isAvailable())
        return;
    // The first request without a selected discussion creates one. The name is checked before
    // that, so no nameless discussion is made.
    if (m_selectedChatSessionID.isEmpty()) {
        const QString name = m_projectName.trimmed();
        if (name.isEmpty())
            return setStatusMessage(QStringLiteral("Name this Goal project first."));
        setSelectedChatSessionID(host->createGoalDiscussion(name));
        setProjectName(name);
    }
    if (host->chatIsSending() || m_isGeneratingPlan)
        return;
    setGeneratingPlan(true);
    setStatusMessage(QStringLiteral("Preparing the output contract and proposed plan..."));
    const QString sessionID = m_selectedChatSessionID;
    const std::optional<GoalDiscussionMessage> last = host->lastGoalMessage(sessionID);
    // The last message before sending. If it is still the last one afterwards, no reply has
    // arrived.
    const std::optional<QUuid> baseline = last ? std::optional(last->id) : std::nullopt;
    host->sendGoalPlanningRequest(sessionID, objective, m_outputHint);
    // A request that started leaves the chat sending. Otherwise there is no reply to wait for, and
    // the flag has to be cleared here.
    if (!host->chatIsSending()) {
        setGeneratingPlan(false);
        return setStatusMessage(QStringLiteral("The planning request could not start."));
    }
    awaitPlanningReply(host, sessionID, baseline, objective);
}

// Polls by scheduling itself again every 250 milliseconds while the chat is sending and the same
// discussion is selected. Each other path clears the planning flag, which would otherwise make
// generatePlan() return early from then on.
void GoalCenterModel::awaitPlanningReply(const std::shared_ptr<GoalRunHost> &host, const QString &sessionID,
                                         const std::optional<QUuid> &baseline, const QString &objective)
{
    if (!host->isAvailable())
        return setGeneratingPlan(false);
    if (host->chatIsSending() && m_selectedChatSessionID == sessionID)
        return goalSleep(goalPlanningPollMilliseconds,
                         [this, host, sessionID, baseline, objective] {
                             awaitPlanningReply(host, sessionID, baseline, objective);
                         });
    // Another discussion's reply is never read as this one's plan.
    if (m_selectedChatSessionID != sessionID)
        return setGeneratingPlan(false);

    const std::optional<GoalDiscussionMessage> reply = host->lastGoalMessage(sessionID);
    // The role check covers a turn that ended with the user's own request as the last message: its
    // id differs from the baseline, yet it is no answer. An empty baseline equals no id, so the
    // first answer in a new discussion counts.
    if (!reply || reply->id == baseline || reply->role != QLatin1String("assistant")) {
        setGeneratingPlan(false);
        return setStatusMessage(
            QStringLiteral("The model could not propose a plan. Review the latest discussion message and retry."));
    }
    const std::optional<GoalExecutionPlan> draft = GoalPlanParser::parse(reply->text, sessionID, objective, m_services.now);
    if (!draft) {
        setGeneratingPlan(false);
        return setStatusMessage(QStringLiteral(
            "The proposed plan was not structured correctly. Retry or choose a stronger planning model."));
    }
    setPlan(draft);
    GoalPlanStore::save(*draft, preferences());
    // The raw reply is removed only once the parsed plan is saved; a reply that could not be
    // parsed stays in the discussion to be read.
    host->removeGoalMessage(sessionID, reply->id);
    setGeneratingPlan(false);
    // An incomplete draft is kept as well; the approval issue only changes the message.
    setStatusMessage(draft->approvalIssue() ? QStringLiteral("Complete the missing output or step details before approval.")
                                            : QStringLiteral("Review the output and plan before starting."));
}

// --- Draft editing

void GoalCenterModel::addDraftStep()
{
    if (!m_plan || m_plan->approvedAt || m_plan->steps.size() >= goalDraftMostSteps)
        return;
    GoalExecutionPlan draft = *m_plan;
    GoalPlanStep step;
    // The number alone can repeat: with steps numbered 1 to 3, removing the first and adding one
    // gives 3 again. Six random hexadecimal characters tell the two ids apart.
    step.id = QStringLiteral("step-%1-").arg(draft.steps.size() + 1)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    step.title = QStringLiteral("New step");
    step.outcome = QStringLiteral("Describe the concrete result of this step.");
    step.completionCriteria = {QStringLiteral("Describe how completion will be verified.")};
    step.status = GoalPlanStepStatus::pending;
    draft.steps.append(step);
    updateDraftPlan(std::move(draft));
}

void GoalCenterModel::moveDraftStep(const QString &id, int offset)
{
    if (!m_plan || m_plan->approvedAt)
        return;
    GoalExecutionPlan draft = *m_plan;
    const auto found = std::find_if(draft.steps.cbegin(), draft.steps.cend(),
                                    [&id](const GoalPlanStep &step) { return step.id == id; });
    if (found == draft.steps.cend())
        return;
    const qsizetype from = found - draft.steps.cbegin();
    // The offset counts places, negative towards the front: from 2 with offset -1 the step goes to
    // 1. A target outside the list changes nothing.
    const qsizetype to = from + offset;
    if (to < 0 || to >= draft.steps.size())
        return;
    draft.steps.move(from, to);
    updateDraftPlan(std::move(draft));
}

void GoalCenterModel::removeDraftStep(const QString &id)
{
    if (!m_plan || m_plan->approvedAt || m_plan->steps.size() <= goalDraftFewestSteps)
        return;
    GoalExecutionPlan draft = *m_plan;
    // An unknown id removes nothing, but the plan still goes through updateDraftPlan() and gets a
    // new updatedAt.
    draft.steps.removeIf([&id](const GoalPlanStep &step) { return step.id == id; });
    updateDraftPlan(std::move(draft));
}

// Takes an edited copy and makes it the shown and stored plan. A copy that belongs to another
// discussion, or is already approved, is dropped without a message, so a late edit cannot replace
// the wrong plan.
void GoalCenterModel::updateDraftPlan(GoalExecutionPlan plan)
{
    if (plan.sessionID != m_selectedChatSessionID || plan.approvedAt)
        return;
    plan.updatedAt = m_services.now();
    setPlan(plan);
    // The objective may be among the edited fields, so the model's own copy follows it.
    setObjective(plan.objective);
    GoalPlanStore::save(plan, preferences());
}

void GoalCenterModel::discardDraft()
{
    if (!m_plan || m_plan->approvedAt)
        return;
    // The store first: whoever follows the plan's change reads the stored plans again.
    GoalPlanStore::remove(m_selectedChatSessionID, preferences());
    setPlan(std::nullopt);
    setStatusMessage(QStringLiteral("Describe the Goal or generate another plan."));
}

std::optional<GoalExecutionPlan> GoalCenterModel::storedPlan(const QString &sessionID) const
{
    return GoalPlanStore::load(sessionID, preferences());
}

QStringList GoalCenterModel::storedPlanSessionIDs() const
{
    return GoalPlanStore::sessionIDsByMostRecentUpdate(preferences());
}

// --- Approval

void GoalCenterModel::approveAndStart(std::shared_ptr<GoalRunHost> host)
{
    if (!m_plan || m_plan->approvalIssue() || m_plan->approvedAt)
        return setStatusMessage(QStringLiteral("Define the output and every plan step before approval."));
    if (!host || !host->isAvailable())
        return;
    // Approval works on a copy: the shown plan stays a draft until publish(), so a failed lookup
    // leaves nothing to undo.
    GoalExecutionPlan approved = *m_plan;
    approved.prepareForApproval(m_services.now);
    // The discussion approved now; every wait below may end with another one selected.
    const QString sessionID = m_selectedChatSessionID;

    // The plan is shown and stored before it is attached, because attachApprovedPlan() and
    // undoApproval() read it back from m_plan or the store.
    const auto publish = [this, host, sessionID](const GoalExecutionPlan &plan) {
        setPlan(plan);
        setObjective(plan.objective);
        GoalPlanStore::save(plan, preferences());
        setStatusMessage(QStringLiteral("Plan approved. Creating the durable Goal..."));
        attachApprovedPlan(host, sessionID);
    };
    // Without a snapshot and its agent there is nothing to bind to, so the plan is published
    // without native ids.
    if (!m_snapshot || !m_snapshotAgentID)
        return publish(approved);

    // Copied before the wait, because m_snapshot may have changed when the lookup ends; the plan
    // is bound to the goal seen at approval.
    const OpenClawGoalSnapshot snapshot = *m_snapshot;
    const QString agentID = *m_snapshotAgentID;
    lookUpRuntimeBinding(agentID, [this, approved, snapshot, agentID, sessionID, publish](
                                      const std::optional<GoalWorkspaceBinding::RuntimeBinding> &binding,
                                      const QString &failure) mutable {
        if (m_selectedChatSessionID != sessionID)
            return;
        if (!binding)
            return setStatusMessage(QStringLiteral("Quillmere could not attach this plan to one OpenClaw profile and "
                                                   "workspace. Nothing was started. ")
                                    + failure);
        approved.nativeGoalID = snapshot.id;
        approved.nativeAgentID = agentID;
        approved.nativeStatePath = binding->statePath;
        approved.nativeWorkspacePath = binding->workspacePath;
        publish(approved);
    });
}

// Brings the approved plan onto a native goal by one of three routes: edit an active goal, edit
// and then resume an inactive one, or start a new one when there is no snapshot. Each route
// reports to finished(), which either goes on to the run or takes the approval back.
void GoalCenterModel::attachApprovedPlan(const std::shared_ptr<GoalRunHost> &host, const QString &sessionID)
{
    const auto succeeded = [this, host, sessionID] {
        // The run starts only for the discussion that was approved, and only on its own goal.
        if (m_selectedChatSessionID != sessionID || !host->isAvailable())
            return;
        // A successful action is not enough: the current snapshot and agent must also match the
        // plan before the run starts.
        if (m_plan && nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID))
            return startContinuousRun(host, true);
        setStatusMessage(QStringLiteral("The native OpenClaw Goal changed while Quillmere was attaching the approved "
                                        "plan. The run was not started."));
    };
    const auto finished = [this, succeeded, sessionID](bool success) {
        if (success)
            succeeded();
        else
            undoApproval(sessionID);
    };

    // A native action after a wait acts on the discussion selected then: never on another one.
    const auto stillSelected = [this, sessionID] { return m_selectedChatSessionID == sessionID; };
    if (m_snapshot) {
        // Noted before edit(), whose callback may find a different snapshot.
        const bool wasActive = m_snapshot->status == GoalLifecycleStatus::active;
        return edit([this, wasActive, finished, stillSelected](bool edited) {
            if (wasActive)
                return finished(edited);
            if (!stillSelected())
                return finished(false);
            // The callback of resume() carries no result, so success is read from the snapshot's
            // status.
            resume([this, finished] {
                finished(m_snapshot && m_snapshot->status == GoalLifecycleStatus::active);
            });
        });
    }
    const std::optional<qint64> budget = goalTokenBudget(*host);
    const auto startGoal = [this, budget, finished, stillSelected] {
        if (!stillSelected())
            return finished(false);
        start(budget, finished);
    };
    if (!host->goalModelIsLocal())
        return startGoal();
    // A local model starts from a clean session: the long planning talk would fill its context.
    setStatusMessage(QStringLiteral("Preparing a clean local Goal session..."));
    // The result of compacting is ignored: the goal is started even when it did not succeed.
    compactGoalTranscript(1, [startGoal](bool) { startGoal(); });
}

void GoalCenterModel::undoApproval(const QString &sessionID)
{
    // The approval undone is the one made for this discussion, shown or not.
    std::optional<GoalExecutionPlan> plan = m_plan && m_plan->sessionID == sessionID
        ? m_plan
        : GoalPlanStore::load(sessionID, preferences());
    if (!plan)
        return;
    goalClearApproval(*plan);
    // The store is written whichever discussion is shown; the shown plan changes only if it
    // belongs to the same one.
    GoalPlanStore::save(*plan, preferences());
    if (m_plan && m_plan->sessionID == sessionID)
        setPlan(plan);
}

// --- Resuming

void GoalCenterModel::resumeForExecution(std::shared_ptr<GoalRunHost> host, std::function<void(bool)> done)
{
    // Binding comes first, so that resuming or clearing acts on the plan's own goal. The caller
    // gets true when the goal is active again, or when a newly started one matches the plan.
    bindLegacyApprovedPlanForExplicitResume([this, host, done = std::move(done)](bool bound) {
        if (!bound || !host || !host->isAvailable())
            return done(false);
        // The native goal can be complete while plan steps are still open, for example with two of
        // three done. It is then cleared and started anew instead of resumed.
        const bool completedTooEarly = m_snapshot && m_snapshot->status == GoalLifecycleStatus::complete && m_plan
            && !m_plan->allStepsComplete();
        if (!completedTooEarly) {
            return resume([this, done] { done(m_snapshot && m_snapshot->status == GoalLifecycleStatus::active); });
        }
        const std::optional<qint64> budget = goalTokenBudget(*host);
        perform(QStringLiteral("clear"), std::nullopt, std::nullopt, std::nullopt, [this, budget, done](bool cleared) {
            // After a failed clear no new goal is started over the old one.
            if (!cleared)
                return done(false);
            start(budget, [this, done](bool started) {
                done(started && m_plan && nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID));
            });
        });
    });
}

// Succeeds when the plan is already attached to the current goal or can be attached to it now. A
// plan that carries native ids is never moved to a different goal.
void GoalCenterModel::bindLegacyApprovedPlanForExplicitResume(std::function<void(bool)> done)
{
    if (!m_plan || !m_plan->approvedAt)
        return done(false);
    // One id is enough to count as attached, so a half-filled binding has to pass
    // nativeGoalMatches() instead of being overwritten.
    if (m_plan->nativeGoalID || m_plan->nativeAgentID) {
        if (nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID))
            return done(true);
        setStatusMessage(QStringLiteral(
            "The OpenClaw Goal attached to this Quillmere plan is no longer current. Nothing was changed."));
        return done(false);
    }
    // Without ids the objective is the only link between plan and goal; white space at its ends
    // does not matter.
    if (!m_snapshot || !m_snapshotAgentID || m_snapshot->objective.trimmed() != m_plan->objective.trimmed()) {
        setStatusMessage(QStringLiteral("This saved Quillmere plan is not attached to the current OpenClaw Goal. Review "
                                        "or recreate it before resuming."));
        return done(false);
    }
    const QString sessionID = m_selectedChatSessionID;
    // Compared with m_snapshot after the lookup, so a goal that changed or vanished meanwhile is
    // not bound.
    const OpenClawGoalSnapshot snapshot = *m_snapshot;
    const QString agentID = *m_snapshotAgentID;
    lookUpRuntimeBinding(agentID, [this, sessionID, snapshot, agentID, done = std::move(done)](
                                      const std::optional<GoalWorkspaceBinding::RuntimeBinding> &binding,
                                      const QString &failure) {
        // Bound only to the goal it was matched with, in the discussion it belongs to.
        if (m_selectedChatSessionID != sessionID || !m_plan || m_plan->sessionID != sessionID || m_snapshot != snapshot)
            return done(false);
        if (!binding) {
            setStatusMessage(QStringLiteral("The saved plan could not be attached to one OpenClaw profile and "
                                            "workspace. Nothing was changed. ")
                             + failure);
            return done(false);
        }
        // Starts from the plan as it is now, not from a copy made before the wait, so changes made
        // meanwhile are kept.
        GoalExecutionPlan plan = *m_plan;
        plan.nativeGoalID = snapshot.id;
        plan.nativeAgentID = agentID;
        plan.nativeStatePath = binding->statePath;
        plan.nativeWorkspacePath = binding->workspacePath;
        plan.updatedAt = m_services.now();
        setPlan(plan);
        GoalPlanStore::save(plan, preferences());
        done(true);
    });
}
