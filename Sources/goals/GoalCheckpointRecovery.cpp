/*
 * Recovers progress that an ended run left unread in the discussion. The native goal is refreshed
 * first, then the agent's folders are looked up on a worker, and only then is the last reply
 * parsed and recorded in the plan. Either wait may leave the model with other fields, so the
 * checks follow each wait instead of standing once at the start.
 */
#include "goals/GoalCenterModel.h"

#include "goals/GoalPlanStore.h"
#include "goals/GoalProgressParser.h"

namespace {

const QString checkpointNotRevalidated = QStringLiteral(
    "The latest checkpoint was not applied because its native Goal, profile, agent, or workspace could not be "
    "revalidated. The saved plan was preserved.");

} // namespace

void GoalCenterModel::reconcileLatestCheckpoint(std::shared_ptr<GoalRunHost> host, std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    // Ends quietly: `done` is still called, but the status line stays as it was.
    if (m_isBusy || !m_plan || !m_plan->approvedAt || !host)
        return finish();
    refresh([this, host, finish] {
        // The objective test dereferences `m_snapshot`, so it has to come after nativeGoalMatches,
        // which must already have turned down a missing snapshot.
        if (!m_plan || !m_plan->approvedAt || !m_plan->nativeAgentID
            || !nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID)
            || !nativeGoalStatusIsCompatible(*m_plan, m_snapshot)
            || m_snapshot->objective.trimmed() != m_plan->objective.trimmed()) {
            setStatusMessage(checkpointNotRevalidated);
            return finish();
        }
        const QString agentID = *m_plan->nativeAgentID;
        lookUpRuntimeBinding(agentID, [this, host, agentID, finish](
                                          const std::optional<GoalWorkspaceBinding::RuntimeBinding> &binding,
                                          const QString &) {
            // Everything read before the lookup is read again after it.
            const std::optional<GoalDiscussionMessage> last =
                host->isAvailable() ? host->lastGoalMessage(m_selectedChatSessionID) : std::nullopt;
            // Comparing with the captured `agentID` catches a plan that was swapped or rebound
            // during the lookup. The two paths must equal those stored in the plan, so that work
            // done under another profile or workspace is not credited to it.
            if (!binding || !m_plan || !m_plan->approvedAt || m_plan->nativeAgentID != agentID
                || !nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID)
                || m_plan->nativeStatePath != binding->statePath
                || m_plan->nativeWorkspacePath != binding->workspacePath || !last
                || last->role != QLatin1String("assistant")) {
                setStatusMessage(checkpointNotRevalidated);
                return finish();
            }
            const GoalProgressParser::Result parsed = GoalProgressParser::parse(last->text);
            // Unchanged text means the parser found no block to cut, so the step is not charged
            // with a turn without progress.
            if (parsed.cleanedText == last->text)
                return finish();

            recordCheckpoint(*last, parsed.report,
                             QStringLiteral("The recovered response did not contain a valid progress checkpoint."));
            // Copied after recording, so the tests below see the steps as the checkpoint left
            // them.
            const GoalExecutionPlan plan = *m_plan;
            host->replaceGoalMessageText(m_selectedChatSessionID, last->id, parsed.cleanedText);

            const std::optional<qsizetype> current = plan.currentStepIndex();
            if (plan.allStepsComplete() && (!m_snapshot || m_snapshot->status != GoalLifecycleStatus::complete))
                return complete(finish);
            // Only an active native goal is blocked. For a paused one the recovery message is
            // shown instead.
            if (current && plan.steps.at(*current).status == GoalPlanStepStatus::blocked && m_snapshot
                && m_snapshot->status == GoalLifecycleStatus::active)
                return block(finish);
            setStatusMessage(QStringLiteral("Recovered the latest checkpoint. Resume when ready."));
            finish();
        });
    });
}
