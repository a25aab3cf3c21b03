/*
 * Runs an approved plan as a loop of queued steps on the model's thread. The gate waits for a free
 * runtime, the cycle checks the goal and the limits, a turn goes either to the direct local write
 * or to the chat, and once the reply is there its checkpoint is recorded and the loop returns to
 * the gate. One shared run object is handed from step to step and carries the cancel flag and what
 * must be remembered between turns, while `m_continuousTask` names the run that currently counts.
 * Since the user can act during any wait, the selected discussion is compared with the run's own
 * before a result is used.
 */
#include "goals/GoalContinuousRun.h"

#include "goals/GoalPlanStore.h"
#include "goals/GoalProgressParser.h"
#include "goals/GoalSessionMaintenance.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QLocale>
#include <QtCore/QTimer>


namespace {

// Both limits cover one run, not the whole goal: startContinuousRun sets the turn count to 0 and
// takes a new token baseline, so an explicit resume brings a fresh allowance. The token limit
// applies to local models only.
constexpr int goalRunTurnLimit = 20;
constexpr qint64 goalRunLocalTokenLimit = 60000;
constexpr int goalRunBusyPollMilliseconds = 500;
constexpr int goalRunChatPollMilliseconds = 300;
constexpr int goalRunCheckpointPauseMilliseconds = 1500;

QString goalRunStatusName(const std::optional<OpenClawGoalSnapshot> &snapshot)
{
    if (!snapshot)
        return QStringLiteral("Missing");
    switch (snapshot->status) {
    case GoalLifecycleStatus::active: return QStringLiteral("Active");
    case GoalLifecycleStatus::paused: return QStringLiteral("Paused");
    case GoalLifecycleStatus::blocked: return QStringLiteral("Blocked");
    case GoalLifecycleStatus::complete: return QStringLiteral("Complete");
    case GoalLifecycleStatus::usageLimited: return QStringLiteral("Usage limited");
    case GoalLifecycleStatus::budgetLimited: return QStringLiteral("Budget limited");
    }
    return QStringLiteral("Missing");
}

// The maintenance lock only probed: an update or repair holds it while it changes the runtime.
bool goalRunMaintenanceIsFree()
{
    MaintenanceLock &lock = OpenClawRuntimeMaintenance::lock();
    // tryLock does not wait, so the main thread is not held up by a long update. The lock is given
    // back at once, so the answer describes this moment only and the gate asks again on each pass.
    if (!lock.tryLock())
        return false;
    lock.unlock();
    return true;
}

const QString goalRunDiscussionChanged = QStringLiteral("Continuous run stopped because the selected discussion changed.");

} // namespace

void GoalCenterModel::goalSleep(int milliseconds, std::function<void()> then)
{
    if (m_services.sleep)
        return m_services.sleep(milliseconds, this, std::move(then));
    // With `this` as context, Qt drops the callback once the model is destroyed, which is what
    // lets the continuations capture `this`.
    QTimer::singleShot(milliseconds, this, std::move(then));
}

bool GoalCenterModel::shouldContinueAutomatically(bool enabled, std::optional<GoalLifecycleStatus> status,
                                                  const std::optional<QString> &latestMessageRole)
{
    // A missing status compares unequal to active, so an unread goal does not continue.
    if (!enabled || status != GoalLifecycleStatus::active)
        return false;
    // Only an error stops the run here. A turn without any new message has no role and therefore
    // continues.
    return latestMessageRole != QStringLiteral("error");
}

void GoalCenterModel::stopContinuousRun(const QString &message)
{
    // The flag is what ends the loop. A queued continuation holds its own pointer to the run, so
    // it still fires after the reset and has to find `cancelled` set.
    if (m_continuousTask) {
        m_continuousTask->cancelled = true;
        m_continuousTask.reset();
    }
    setContinuousRunEnabled(false);
    setStatusMessage(message);
}

void GoalCenterModel::finishContinuousRunForCurrentStatus()
{
    m_continuousTask.reset();
    setContinuousRunEnabled(false);
    // This text remains for an active goal and for a missing snapshot.
    QString message = QStringLiteral("Waiting for the next step.");
    if (m_snapshot) {
        switch (m_snapshot->status) {
        case GoalLifecycleStatus::active: break;
        case GoalLifecycleStatus::paused: message = QStringLiteral("Goal paused."); break;
        case GoalLifecycleStatus::blocked:
            message = QStringLiteral("Continuous run stopped because the Goal is blocked.");
            break;
        case GoalLifecycleStatus::complete: message = QStringLiteral("Goal complete."); break;
        case GoalLifecycleStatus::usageLimited:
            message = QStringLiteral("Continuous run stopped at the usage limit.");
            break;
        case GoalLifecycleStatus::budgetLimited:
            message = QStringLiteral("Continuous run stopped at the token budget.");
            break;
        }
    }
    setStatusMessage(message);
}

void GoalCenterModel::stopForUnexpectedNativeGoalStatus()
{
    stopContinuousRun(QStringLiteral("Continuous run stopped because the native OpenClaw Goal changed to ")
                      + goalRunStatusName(m_snapshot)
                      + QStringLiteral(" before the Quillmere plan reached that state. The Quillmere plan and verified "
                                       "checkpoints were preserved; review the native Goal, then explicitly resume or "
                                       "recreate it."));
}

void GoalCenterModel::pauseForSafety(const QString &message, std::function<void()> done)
{
    // The run is stopped before the pause is requested, so no further turn can start while the
    // controller is being waited for. The same message also goes along as the goal's note.
    stopContinuousRun(message);
    perform(QStringLiteral("pause"), std::nullopt, message, std::nullopt, [this, message, done = std::move(done)](bool) {
        // The safety reason stays on screen whatever the pause itself reported.
        setStatusMessage(message);
        if (done)
            done();
    });
}

void GoalCenterModel::startContinuousRun(std::shared_ptr<GoalRunHost> host, bool starting)
{
    // The order of the tests guards the dereferences: snapshot and plan are looked into only after
    // they are known to exist. A plan without a current step is refused too, as there would be
    // nothing to send.
    const bool ready = host && host->isAvailable() && !m_selectedChatSessionID.isEmpty() && m_snapshot
        && m_snapshot->status == GoalLifecycleStatus::active && m_plan && m_plan->approvedAt
        && m_plan->currentStepIndex() && nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID)
        && !host->chatIsSending();
    if (!ready) {
        setStatusMessage(QStringLiteral("Approve and attach a complete plan to this exact OpenClaw Goal before running it."));
        return;
    }
    // An older run's pending continuation then leaves by itself, and leaveContinuousRun keeps it
    // from touching the state of the new one.
    if (m_continuousTask)
        m_continuousTask->cancelled = true;
    setContinuousRunEnabled(true);
    setAutomaticTurns(0);

    auto run = std::make_shared<ContinuousRun>();
    run->host = std::move(host);
    run->sessionID = m_selectedChatSessionID;
    // `host` has been moved from by now, so it must be reached through the run. The answer is
    // kept, and the cycle and the turn go by it instead of asking again.
    run->local = run->host->goalModelIsLocal();
    // Tokens spent before this run must not count against its limit.
    run->tokenBaseline = m_snapshot ? m_snapshot->tokensUsed : 0;
    run->starting = starting;
    setStatusMessage(QStringLiteral("Continuous run started. The model is preparing the next step."));
    m_continuousTask = run;
    // The loop begins once the caller has returned, as a task of its own.
    goalSleep(0, [this, run] { continuousRunGate(run); });
}

bool GoalCenterModel::continuousRunOwnsSelection(const ContinuousRun &run) const
{
    // The plan is compared as well as the selection, so a plan of another discussion is not
    // mistaken for the run's. Having no plan at all does not end ownership; the later steps report
    // that case themselves.
    return m_selectedChatSessionID == run.sessionID && (!m_plan || m_plan->sessionID == run.sessionID);
}

void GoalCenterModel::leaveContinuousRun(const std::shared_ptr<ContinuousRun> &run)
{
    // A run started since for another discussion is that run's business.
    if (m_continuousTask && m_continuousTask != run)
        return;
    // With the discussion still selected, the status line set by the caller stands. Callers can
    // therefore stop with their own reason first and call this afterwards.
    if (continuousRunOwnsSelection(*run))
        return;
    m_continuousTask.reset();
    setContinuousRunEnabled(false);
    setStatusMessage(goalRunDiscussionChanged);
}

void GoalCenterModel::continuousRunNext(const std::shared_ptr<ContinuousRun> &run, int pauseMilliseconds)
{
    // Returns to the gate and not to the cycle, so cancellation, a busy runtime and maintenance
    // are checked again after the pause.
    goalSleep(pauseMilliseconds, [this, run] { continuousRunGate(run); });
}

void GoalCenterModel::continuousRunGate(const std::shared_ptr<ContinuousRun> &run)
{
    if (run->cancelled || !m_continuousRunEnabled || !continuousRunOwnsSelection(*run) || !run->host->isAvailable())
        return leaveContinuousRun(run);
    // Waiting here does not count as a turn. It repeats until the runtime and the lock are free or
    // the test above ends the run.
    if (run->host->runtimeIsBusy() || !goalRunMaintenanceIsFree())
        return continuousRunNext(run, goalRunBusyPollMilliseconds);
    // The snapshot is read again first, so that status and token use are not judged on values from
    // before the last turn.
    continuousRunRefreshThen(run, &GoalCenterModel::continuousRunCycle);
}

void GoalCenterModel::continuousRunRefreshThen(const std::shared_ptr<ContinuousRun> &run,
                                               void (GoalCenterModel::*next)(const std::shared_ptr<ContinuousRun> &))
{
    // Shared by the gate and the wait for a reply, which differ only in `next`. The captured
    // pointer keeps the run alive during the refresh, even if the model has let go of it.
    refresh([this, run, next] {
        if (!continuousRunOwnsSelection(*run))
            return leaveContinuousRun(run);
        (this->*next)(run);
    });
}

bool GoalCenterModel::continuousRunKeepsItsGoal(const std::shared_ptr<ContinuousRun> &run, const QString &replaced)
{
    // Identity is tested before status, because the status of a different goal says nothing about
    // this plan. On false the run has already been stopped with its message, so callers just
    // return.
    if (!m_plan || !nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID))
        stopContinuousRun(replaced);
    else if (!nativeGoalStatusIsCompatible(*m_plan, m_snapshot))
        stopForUnexpectedNativeGoalStatus();
    else
        return true;
    leaveContinuousRun(run);
    return false;
}

void GoalCenterModel::continuousRunCycle(const std::shared_ptr<ContinuousRun> &run)
{
    if (!continuousRunKeepsItsGoal(run, QStringLiteral("Continuous run stopped because OpenClaw replaced or changed "
                                                       "the attached Goal. The Quillmere plan was preserved.")))
        return;
    // A goal that is no longer active needs no pause request; the run ends with the message for
    // its status.
    if (!m_continuousRunEnabled || !m_snapshot || m_snapshot->status != GoalLifecycleStatus::active) {
        finishContinuousRunForCurrentStatus();
        return leaveContinuousRun(run);
    }
    // After the twentieth counted turn the value is 20, so the next cycle pauses before anything
    // more is sent.
    if (m_automaticTurns >= goalRunTurnLimit) {
        return pauseForSafety(QStringLiteral("Quillmere paused after %1 automatic turns in this run. Review verified "
                                             "progress and explicitly resume before spending more model time.")
                                  .arg(goalRunTurnLimit),
                              [this, run] { leaveContinuousRun(run); });
    }
    if (run->local) {
        // With a baseline of 12,000, a snapshot of 71,999 gives 59,999 and the run goes on, while
        // 72,000 gives 60,000 and pauses it. The test falls between turns, so a single long turn
        // can end above the limit.
        const qint64 used = (m_snapshot ? m_snapshot->tokensUsed : run->tokenBaseline) - run->tokenBaseline;
        if (used >= goalRunLocalTokenLimit)
            return pauseForSafety(QStringLiteral("Local Goal paused after using %1 tokens in this run. Review the "
                                                 "current step or choose the recommended local model before "
                                                 "continuing.")
                                      .arg(QLocale::system().toString(goalRunLocalTokenLimit)),
                                  [this, run] { leaveContinuousRun(run); });
    }
    // A message already under way in the chat has to finish first, or its reply could be taken for
    // the run's.
    if (run->host->chatIsSending())
        return continuousRunNext(run, goalRunChatPollMilliseconds);
    if (!run->host->goalRuntimeCanStart()) {
        stopContinuousRun(QStringLiteral("Continuous run stopped because the selected runtime is not ready."));
        return leaveContinuousRun(run);
    }
    // continuousRunAgentTurn dereferences the plan and its current step without testing them, so
    // both must be established here.
    if (!m_plan || !m_plan->approvedAt || !m_plan->currentStepIndex()) {
        stopContinuousRun(QStringLiteral("Continuous run stopped because the approved plan is unavailable."));
        return leaveContinuousRun(run);
    }
    continuousRunTurn(run);
}

void GoalCenterModel::continuousRunTurn(const std::shared_ptr<ContinuousRun> &run)
{
    if (!run->local)
        return continuousRunAgentTurn(run);
    // A local model writes a small goal's file itself before the agent verifies it.
    executeDirectLocalArtifactTurn(run, [this, run](LocalGoalDirectTurnResult result) {
        switch (result) {
        // The agent takes over within the same cycle, without another refresh, because the direct
        // turn has changed nothing.
        case LocalGoalDirectTurnResult::useAgentTurn: return continuousRunAgentTurn(run);
        case LocalGoalDirectTurnResult::stepCompleted:
            // The first step is done, so a later agent turn must not be sent as the opening one.
            run->starting = false;
            return continuousRunNext(run, 0);
        case LocalGoalDirectTurnResult::goalCompleted:
        case LocalGoalDirectTurnResult::paused:
        case LocalGoalDirectTurnResult::discussionChanged: return leaveContinuousRun(run);
        }
    });
}

void GoalCenterModel::continuousRunAgentTurn(const std::shared_ptr<ContinuousRun> &run)
{
    // The last message has to be noted before sending. continuousRunProcessTurn compares ids with
    // this mark to tell a new reply from one that was there before; in an empty discussion there
    // is no mark and the first message counts as new.
    const std::optional<GoalDiscussionMessage> last = run->host->lastGoalMessage(run->sessionID);
    run->replyMark = last ? std::optional(last->id) : std::nullopt;

    const GoalExecutionPlan plan = *m_plan;
    const qsizetype current = *plan.currentStepIndex();
    // Step indexes start at 0, so index 2 in a plan of five steps is shown as "Step 3 of 5".
    setStatusMessage(QStringLiteral("Working on Step %1 of %2: %3")
                         .arg(current + 1)
                         .arg(plan.steps.size())
                         .arg(plan.steps.at(current).title));
    run->host->sendGoalAdvance(run->sessionID, runtimeSessionID(run->sessionID), plan, run->starting);
    // The chat must already be sending when sendGoalAdvance returns. Otherwise there is no reply
    // to wait for, and polling would fall straight through to an old message.
    if (!run->host->chatIsSending()) {
        stopContinuousRun(QStringLiteral("Continuous run could not start the next model request."));
        return leaveContinuousRun(run);
    }
    continuousRunAwaitTurn(run);
}

void GoalCenterModel::continuousRunAwaitTurn(const std::shared_ptr<ContinuousRun> &run)
{
    // Leaving ends only the polling; the request itself is not called off here. A reply that still
    // arrives can be picked up later by reconcileLatestCheckpoint.
    if (run->cancelled || !m_continuousRunEnabled || !run->host->isAvailable())
        return leaveContinuousRun(run);
    // Polls this method again and not the gate, which could lead to a second request for the same
    // step.
    if (run->host->chatIsSending())
        return goalSleep(goalRunChatPollMilliseconds, [this, run] { continuousRunAwaitTurn(run); });
    // The reply belongs to the discussion the run was started for: it is never applied to the
    // plan of another one chosen during the turn.
    if (!continuousRunOwnsSelection(*run))
        return leaveContinuousRun(run);
    // The turn may have changed the native goal and its token use, so the reply is judged against
    // a new snapshot.
    continuousRunRefreshThen(run, &GoalCenterModel::continuousRunProcessTurn);
}

void GoalCenterModel::continuousRunProcessTurn(const std::shared_ptr<ContinuousRun> &run)
{
    if (!continuousRunKeepsItsGoal(run, QStringLiteral("Continuous run stopped because OpenClaw replaced or changed "
                                                       "the attached Goal during the model turn. The Quillmere plan "
                                                       "was preserved.")))
        return;

    std::optional<GoalDiscussionMessage> reply = run->host->lastGoalMessage(run->sessionID);
    // The same id means the turn added no message. Dropping it keeps the earlier reply from being
    // handled again; the run then goes on, with the turn limit as its bound.
    if (reply && run->replyMark && reply->id == *run->replyMark)
        reply.reset();
    // Counted before the reply is examined, so failed, retried and empty turns use up the limit as
    // well.
    setAutomaticTurns(m_automaticTurns + 1);

    GoalRunHost &host = *run->host;
    // Only a timeout or a context overflow earns a retry. Other errors fall through to the end of
    // the method and stop the run.
    if (reply && reply->role == QLatin1String("error")
        && (GoalSessionMaintenance::isTimeoutMessage(reply->text)
            || GoalSessionMaintenance::isContextOverflowMessage(reply->text))) {
        if (run->runLimitRetry) {
            host.replaceGoalMessageText(run->sessionID, reply->id,
                                        QStringLiteral("The selected model reached its run limit twice on the same Goal "
                                                       "step. Quillmere paused safely without deleting project files. "
                                                       "Choose another model or runtime before resuming."));
            return pauseForSafety(QStringLiteral("This model reached its run limit twice on the current step. Project "
                                                 "files are preserved; choose another model or runtime before "
                                                 "resuming."),
                                  [this, run] { leaveContinuousRun(run); });
        }
        // Removed so that the error does not stay as the discussion's last message while the step
        // is tried again.
        host.removeGoalMessage(run->sessionID, reply->id);
        setStatusMessage(QStringLiteral("The model reached a run limit. Retrying once with a fresh step context and the "
                                        "saved workspace..."));
        // Stays set until an assistant reply has been handled, so a timeout followed by a context
        // overflow counts as reaching the limit twice.
        run->runLimitRetry = true;
        run->starting = false;
        return continuousRunNext(run, 0);
    }

    if (reply && reply->role == QLatin1String("assistant")) {
        const GoalProgressParser::Result parsed = GoalProgressParser::parse(reply->text);
        // Without a report the current step is charged a turn without progress, which feeds the
        // test for three such turns below.
        recordCheckpoint(*reply, parsed.report,
                         QStringLiteral("The model responded without a verifiable progress checkpoint."));
        // Copied after recording, so the decisions below rest on the updated steps.
        const GoalExecutionPlan plan = *m_plan;
        if (parsed.cleanedText != reply->text)
            host.replaceGoalMessageText(run->sessionID, reply->id, parsed.cleanedText);

        // Tested first because a finished plan has no further step to examine. The native goal is
        // completed only now that the plan itself is.
        if (plan.allStepsComplete()) {
            setStatusMessage(QStringLiteral("Every approved step is complete. Finalizing the Goal..."));
            return complete([this, run] { leaveContinuousRun(run); });
        }
        const std::optional<qsizetype> current = plan.currentStepIndex();
        if (current && plan.steps.at(*current).status == GoalPlanStepStatus::blocked) {
            setStatusMessage(QStringLiteral("The current step is blocked."));
            return block([this, run] { leaveContinuousRun(run); });
        }
        // Counts of 1 and 2 let the run go on; at 3 it pauses, so a model that keeps answering
        // without progress is stopped well before the turn limit.
        if (current && plan.steps.at(*current).noProgressTurns >= 3)
            return pauseForSafety(QStringLiteral("Paused after three turns without verifiable progress on ")
                                      + plan.steps.at(*current).title + u'.',
                                  [this, run] { leaveContinuousRun(run); });
        // A reply that got this far ends the series, so a run limit on a later turn gets its own
        // retry.
        run->runLimitRetry = false;
    }

    // Without a new reply the role is empty, and the goal's status and the enabled flag alone
    // decide.
    const std::optional<QString> role = reply ? std::optional(reply->role) : std::nullopt;
    if (!shouldContinueAutomatically(m_continuousRunEnabled,
                                     m_snapshot ? std::optional(m_snapshot->status) : std::nullopt, role)) {
        if (role == QStringLiteral("error"))
            stopContinuousRun(QStringLiteral("Continuous run stopped after an error. Review the latest progress, then "
                                             "retry when ready."));
        else
            finishContinuousRunForCurrentStatus();
        return leaveContinuousRun(run);
    }
    // Read from the plan after recording, so a step just completed is no longer the one named in
    // the status line.
    const std::optional<qsizetype> current = m_plan ? m_plan->currentStepIndex() : std::nullopt;
    setStatusMessage(current ? QStringLiteral("Checkpoint saved. Continuing with ") + m_plan->steps.at(*current).title
                                   + QStringLiteral("...")
                             : QStringLiteral("Checkpoint saved. Continuing automatically..."));
    // The gate runs after the pause, so a stop or another discussion chosen in these 1.5 seconds
    // takes effect before the next request.
    goalSleep(goalRunCheckpointPauseMilliseconds, [this, run] {
        run->starting = false;
        continuousRunGate(run);
    });
}
