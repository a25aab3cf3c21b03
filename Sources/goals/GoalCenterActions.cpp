/*
 * Sends goal actions to the OpenClaw goal bridge and folds the replies back into the model. The
 * actions go through perform, which finds the owning agent and its state paths on a worker.
 * sendResolved then checks the plan against those paths and sends the request, and applyReply
 * updates the snapshot, plan and status. The busy flag is set in perform and dropped once the
 * reply or a failure arrives, and the selection generation taken at the start tells whether the
 * reply still belongs to the discussion on screen. Transcript compaction and the binding lookup
 * use workers too, but leave the busy flag and status alone.
 */
#include "goals/GoalCenterModel.h"

#include "goals/GoalPlanStore.h"
#include "maintenance/MaintenanceError.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFutureWatcher>

// Built on the model's thread, completed on a worker and handed back by value, so the worker reads
// no model members. When `failure` is empty after the lookup, `agentID` and `binding` are set, and
// sendResolved dereferences `binding` relying on that.
struct GoalCenterModel::Resolved
{
    // What the action was asked for: the discussion, its plan and native goal at that moment.
    QString sessionID;
    std::optional<GoalExecutionPlan> plan;
    std::optional<OpenClawGoalSnapshot> snapshot;
    QString agentID;
    std::optional<GoalWorkspaceBinding::RuntimeBinding> binding;
    QString failure; // set when the action cannot go on
};

namespace {

// Calls `answer` on `receiver`'s thread with the future's result, or with the text of the error
// its work threw; never once the receiver is gone.
template <typename Result, typename Answer>
void whenGoalWorkEnds(QObject *receiver, const QFuture<Result> &future, Answer answer)
{
    // The receiver is the parent, so a model destroyed during the work takes the watcher and its
    // pending answer with it.
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, answer = std::move(answer)]() mutable {
        // Deletion is deferred because this lambda runs inside the watcher's own signal.
        watcher->deleteLater();
        QFuture<Result> done = watcher->future();
        std::optional<Result> result;
        QString failure;
        try {
            // result() rethrows on this thread what the worker threw, so failures surface here.
            // `result` then stays empty and `failure` carries the text.
            result = done.result();
        } catch (const OpenClawGoalBridgeError &error) {
            failure = error.message();
        } catch (const MaintenanceError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        answer(result, failure);
    });
    // Set after the connection is made, so that a future that has already finished still reaches
    // the lambda.
    watcher->setFuture(future);
}

QString trimmedGoalText(const QString &text)
{
    return text.trimmed();
}

} // namespace

// Shared ending for failed actions: the busy flag is dropped before `done` runs, so a callback
// that calls refresh is not turned away by its busy check.
void GoalCenterModel::failAction(const QString &message, std::function<void(bool)> &done)
{
    setStatusMessage(message);
    setBusy(false);
    if (done)
        done(false);
}

// Common path of the goal actions. With no discussion selected `done(false)` runs before this
// returns; otherwise the outcome comes later on the model's thread, after the agent lookup and the
// bridge request.
void GoalCenterModel::perform(const QString &action, const std::optional<QString> &objective,
                              const std::optional<QString> &note, std::optional<qint64> tokenBudget,
                              std::function<void(bool)> done)
{
    if (m_selectedChatSessionID.isEmpty()) {
        setStatusMessage(QStringLiteral("Choose a discussion first."));
        if (done)
            done(false);
        return;
    }
    setBusy(true);
    setStatusMessage(action == QLatin1String("status") ? QStringLiteral("Reading Goal state...")
                                                       : QStringLiteral("Updating Goal..."));

    // The owning agent: the one an approved plan was attached under, else the configured chat
    // agent; then that agent's state and workspace, both read from files on a worker.
    std::optional<QString> planAgent;
    // An approved plan keeps its recorded agent even if the configured chat agent has changed
    // since, because its native goal lives under that agent.
    if (m_plan && m_plan->approvedAt && m_plan->nativeAgentID)
        planAgent = m_plan->nativeAgentID;
    // Compared again when the reply comes. If it is 4 here and 5 by then, another discussion was
    // selected and the reply's goal is not applied.
    const quint64 selection = m_selectionGeneration;
    // The service functions are copied to locals so that the worker captures them and not the
    // model.
    auto resolveAgent = m_services.resolvedChatAgentID;
    auto bindingOf = m_services.runtimeBinding;
    Resolved asked;
    asked.sessionID = m_selectedChatSessionID;
    // Plan and snapshot are copied now, so the request describes the goal as it stood when the
    // action was asked for, whatever changes during the lookup.
    asked.plan = m_plan;
    asked.snapshot = m_snapshot;
    const QFuture<Resolved> lookup = WorkerCall::start(*QThreadPool::globalInstance(), [=] {
        Resolved resolved = asked;
        const std::optional<QString> agent = planAgent ? planAgent : resolveAgent();
        if (!agent) {
            resolved.failure = QStringLiteral(
                "Select an owning OpenClaw agent before using Goals. Existing sessions were left unchanged.");
            return resolved;
        }
        resolved.agentID = *agent;
        try {
            resolved.binding = bindingOf(*agent);
        } catch (const MaintenanceError &error) {
            // A MaintenanceError travels as a value in `failure`. Other exceptions leave through
            // the future, and the answer below then receives no `resolved`, only the error text.
            resolved.failure = error.message();
        }
        return resolved;
    });
    whenGoalWorkEnds(this, lookup,
                     [=, this, done = std::move(done)](const std::optional<Resolved> &resolved,
                                                      const QString &failure) mutable {
                         if (!resolved || !resolved->failure.isEmpty())
                             return failAction(resolved ? resolved->failure : failure, done);
                         sendResolved(action, objective, note, tokenBudget, *resolved, selection, std::move(done));
                     });
}

void GoalCenterModel::sendResolved(const QString &action, const std::optional<QString> &objective,
                                   const std::optional<QString> &note, std::optional<qint64> tokenBudget,
                                   const Resolved &resolved, quint64 selection, std::function<void(bool)> done)
{
    const std::optional<GoalExecutionPlan> &plan = resolved.plan;
    const std::optional<OpenClawGoalSnapshot> &snapshot = resolved.snapshot;
    const bool approved = plan && plan->approvedAt;
    // Applies once a native goal is attached, since the paths are recorded only then. A recorded
    // path that is unset also counts as different, so the action ends before any request is sent.
    if (approved && plan->nativeGoalID
        && (plan->nativeStatePath != resolved.binding->statePath
            || plan->nativeWorkspacePath != resolved.binding->workspacePath))
        return failAction(QStringLiteral("The selected OpenClaw profile or agent workspace no longer matches this "
                                         "Quillmere Goal plan. No Goal was changed."),
                          done);

    OpenClawGoalBridge::Request request;
    request.action = action;
    // The key is built from the discussion asked for, not from the current selection, which may
    // have moved on during the lookup.
    request.sessionKey = sessionKey(resolved.agentID, resolved.sessionID);
    if (action != QLatin1String("status") && action != QLatin1String("start")) {
        // An approved plan names its own goal even when the snapshot shows another. With a plan
        // attached to goal A and a snapshot of B, the request names A; without an approved plan it
        // names B. "status" and "start" name no goal.
        request.goalId = approved ? plan->nativeGoalID : (snapshot ? std::optional(snapshot->id) : std::nullopt);
        // The expected update time is sent only if the snapshot describes the very goal named. In
        // the example of A and B above it is left out, because B's time says nothing about A.
        if (snapshot && request.goalId && *request.goalId == snapshot->id)
            request.expectedUpdatedAt = snapshot->updatedAt;
    }
    request.objective = objective;
    if (note)
        request.note = trimmedGoalText(*note);
    request.tokenBudget = tokenBudget;

    // What the request waits for shows while it waits, for as long as no answer has come.
    OpenClawGoalBridge::Waiting waiting = WorkerCall::reporter<QString>(this, [this](const QString &text) {
        // Waiting texts are dropped once the busy flag is down, so a late one cannot overwrite the
        // final status.
        if (m_isBusy)
            setStatusMessage(text);
    });
    whenGoalWorkEnds(this, bridge().request(request, std::move(waiting)),
                     [=, this, done = std::move(done)](const std::optional<OpenClawGoalBridge::Reply> &reply,
                                                      const QString &failure) mutable {
                         // A reply that comes back to another discussion must not show, or bind
                         // a plan to, the goal it was read for.
                         // Its outcome is still told, so that the caller can finish what it
                         // started for the discussion it asked for.
                         if (selection != m_selectionGeneration) {
                             setStatusMessage(reply ? reply->message : failure);
                             setBusy(false);
                             if (done)
                                 done(reply.has_value());
                             return;
                         }
                         if (!reply)
                             return failAction(failure, done);
                         // False when a status reply shows that the plan's goal was replaced or
                         // cleared; the caller's `done` then gets false although the bridge did
                         // reply.
                         const bool accepted = applyReply(action, *reply, resolved);
                         setLastRefresh(m_services.now().toDateTime());
                         setBusy(false);
                         if (done)
                             done(accepted);
                     });
}

// Runs only if the selection has not changed since the action began, so m_plan belongs to the
// discussion the reply is for.
bool GoalCenterModel::applyReply(const QString &action, const OpenClawGoalBridge::Reply &reply,
                                 const Resolved &resolved)
{
    // Comes first because the objective below is taken from m_snapshot. A reply without a goal
    // clears the snapshot.
    setSnapshot(reply.goal, resolved.agentID);
    const bool approved = m_plan && m_plan->approvedAt;
    if (action == QLatin1String("status") && approved) {
        // The ID, the agent and the objective must all agree. Objectives are compared trimmed, so
        // surrounding spaces alone do not count as a replaced goal.
        const bool same = reply.goal && nativeGoalMatches(*m_plan, reply.goal, resolved.agentID)
            && trimmedGoalText(reply.goal->objective) == trimmedGoalText(m_plan->objective);
        if (!same) {
            stopContinuousRun(QStringLiteral("Quillmere stopped because the native OpenClaw Goal attached to this plan "
                                             "was replaced or cleared. The plan was preserved and no replacement Goal "
                                             "was changed."));
            return false;
        }
    }
    // Starting under an approved plan attaches the new native goal to it. The ID, agent and paths
    // stored here are what sendResolved and nativeGoalMatches compare on later actions.
    if (action == QLatin1String("start") && approved && reply.goal) {
        GoalExecutionPlan attached = *m_plan;
        attached.nativeGoalID = reply.goal->id;
        attached.nativeAgentID = resolved.agentID;
        attached.nativeStatePath = resolved.binding->statePath;
        attached.nativeWorkspacePath = resolved.binding->workspacePath;
        attached.updatedAt = m_services.now();
        setPlan(attached);
        GoalPlanStore::save(attached, preferences());
    }
    // The objective field follows the native goal. If the reply had no goal, the text in the field
    // stays as it is.
    if (m_snapshot)
        setObjective(m_snapshot->objective);
    setStatusMessage(reply.message);
    return true;
}

void GoalCenterModel::start(std::optional<qint64> tokenBudget, std::function<void(bool)> done)
{
    // The trimmed text is written back first, so an objective of spaces only becomes empty and is
    // refused without a request.
    setObjective(trimmedGoalText(m_objective));
    if (m_objective.isEmpty()) {
        setStatusMessage(QStringLiteral("Describe the result you want first."));
        if (done)
            done(false);
        return;
    }
    perform(QStringLiteral("start"), m_objective, std::nullopt, tokenBudget, std::move(done));
}

void GoalCenterModel::edit(std::function<void(bool)> done)
{
    setObjective(trimmedGoalText(m_objective));
    if (m_objective.isEmpty()) {
        setStatusMessage(QStringLiteral("The goal objective cannot be empty."));
        if (done)
            done(false);
        return;
    }
    perform(QStringLiteral("edit"), m_objective, std::nullopt, std::nullopt, std::move(done));
}

// Stops the continuous run before asking for the native change, so that no automatic turn is meant
// to follow the request. `done` runs on success and on failure alike; the outcome shows only in
// the status message.
void GoalCenterModel::stopThen(const QString &stopMessage, const QString &action, std::function<void()> done)
{
    stopContinuousRun(stopMessage);
    perform(action, std::nullopt, m_note, std::nullopt, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void GoalCenterModel::pause(std::function<void()> done)
{
    stopThen(QStringLiteral("Pausing Goal..."), QStringLiteral("pause"), std::move(done));
}

void GoalCenterModel::complete(std::function<void()> done)
{
    stopThen(QStringLiteral("Completing Goal..."), QStringLiteral("complete"), std::move(done));
}

void GoalCenterModel::block(std::function<void()> done)
{
    stopThen(QStringLiteral("Blocking Goal..."), QStringLiteral("block"), std::move(done));
}

void GoalCenterModel::resume(std::function<void()> done)
{
    // The step's safety window is reset and saved before the request goes out, so the reset
    // remains even if the native resume fails.
    if (m_plan) {
        GoalExecutionPlan plan = *m_plan;
        plan.resetCurrentStepSafetyWindow(m_services.now);
        setPlan(plan);
        GoalPlanStore::save(plan, preferences());
    }
    perform(QStringLiteral("resume"), std::nullopt, m_note, std::nullopt, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void GoalCenterModel::refresh(std::function<void()> done)
{
    // With nothing selected or another action under way, no status is read and `done` runs at
    // once, before this returns. Callers must therefore be ready for a synchronous callback.
    if (m_selectedChatSessionID.isEmpty() || m_isBusy) {
        if (done)
            done();
        return;
    }
    perform(QStringLiteral("status"), std::nullopt, std::nullopt, std::nullopt, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void GoalCenterModel::compactGoalTranscript(int maxLines, std::function<void(bool)> done)
{
    // The discussion is the one selected when asked: a switch during the agent lookup must not
    // compact another goal's transcript.
    const QString sessionID = m_selectedChatSessionID;
    auto resolveAgent = m_services.resolvedChatAgentID;
    auto runShell = m_services.runShell;
    const QFuture<bool> compaction = WorkerCall::start(*QThreadPool::globalInstance(), [=] {
        const std::optional<QString> agent = resolveAgent();
        if (!agent)
            return false;
        // Only the exit code decides the result; the command's output is not examined.
        return runShell(compactionCommand(*agent, sessionID, maxLines)).exitCode == 0;
    });
    // An exception from the worker leaves `compacted` empty and is reported as false, without its
    // text.
    whenGoalWorkEnds(this, compaction, [done = std::move(done)](const std::optional<bool> &compacted, const QString &) {
        if (done)
            done(compacted.value_or(false));
    });
}

// `done` gets either the binding with an empty failure text, or no binding and the text of the
// error.
void GoalCenterModel::lookUpRuntimeBinding(
    const QString &agentID,
    std::function<void(const std::optional<GoalWorkspaceBinding::RuntimeBinding> &, const QString &failure)> done)
{
    auto bindingOf = m_services.runtimeBinding;
    const QFuture<GoalWorkspaceBinding::RuntimeBinding> lookup =
        WorkerCall::start(*QThreadPool::globalInstance(), [bindingOf, agentID] { return bindingOf(agentID); });
    whenGoalWorkEnds(this, lookup,
                     [done = std::move(done)](const std::optional<GoalWorkspaceBinding::RuntimeBinding> &binding,
                                              const QString &failure) { done(binding, failure); });
}
