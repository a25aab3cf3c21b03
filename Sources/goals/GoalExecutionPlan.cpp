/*
 * Holds the rules that move a goal plan from approval through its steps to a verified end.
 * approvalIssue names what still blocks approval, prepareForApproval puts the first step to work,
 * and apply feeds a progress report to whichever step currentStepIndex picks. A completion needs
 * evidence and, on the last open step, an output that the verifier does not find missing or empty.
 * Each step carries a count of turns without progress and the last blocker's key, which together
 * decide when it becomes blocked.
 */
#include "goals/GoalExecutionPlan.h"

#include <algorithm>

using platform::ReferenceDate;

bool goalTextIsFilled(const QString &text)
{
    return !text.trimmed().isEmpty();
}

bool goalTextsAreFilled(const QStringList &texts)
{
    // One filled entry is enough: a blank one beside "done" passes, while an empty list fails.
    return std::any_of(texts.cbegin(), texts.cend(), goalTextIsFilled);
}

bool GoalOutputContract::isDefined() const
{
    return goalTextIsFilled(type) && goalTextIsFilled(format) && goalTextIsFilled(location) && goalTextIsFilled(launch)
        && goalTextsAreFilled(completionCriteria);
}

bool GoalPlanStep::isDefined() const
{
    return goalTextIsFilled(title) && goalTextIsFilled(outcome) && goalTextsAreFilled(completionCriteria);
}

// Tests run in order and the first failure is returned, so one problem is reported at a time; none
// means the plan can be approved. From two to eight steps are accepted.
std::optional<QString> GoalExecutionPlan::approvalIssue() const
{
    if (!goalTextIsFilled(objective))
        return QStringLiteral("Describe the Goal before approval.");
    if (!output.isDefined())
        return QStringLiteral("Complete every expected output field before approval.");
    if (steps.size() < 2)
        return QStringLiteral("Add at least two concrete plan steps before approval.");
    if (steps.size() > 8)
        return QStringLiteral("Keep the plan to eight steps or fewer.");
    if (!std::all_of(steps.cbegin(), steps.cend(), [](const GoalPlanStep &step) { return step.isDefined(); }))
        return QStringLiteral("Complete the outcome and definition of done for every step.");
    return std::nullopt;
}

std::optional<qsizetype> GoalExecutionPlan::currentStepIndex() const
{
    // Status outranks position: with complete, pending, blocked the result is 2, not 1. A step in
    // progress wins over both.
    for (GoalPlanStepStatus wanted :
         {GoalPlanStepStatus::inProgress, GoalPlanStepStatus::blocked, GoalPlanStepStatus::pending}) {
        const auto found = std::find_if(steps.cbegin(), steps.cend(),
                                        [wanted](const GoalPlanStep &step) { return step.status == wanted; });
        if (found != steps.cend())
            return found - steps.cbegin();
    }
    return std::nullopt;
}

bool GoalExecutionPlan::allStepsComplete() const
{
    // all_of is true for an empty list, so without the first test a plan with no steps would count
    // as complete.
    return !steps.isEmpty()
        && std::all_of(steps.cbegin(), steps.cend(),
                       [](const GoalPlanStep &step) { return step.status == GoalPlanStepStatus::complete; });
}

qsizetype GoalExecutionPlan::completedStepCount() const
{
    return std::count_if(steps.cbegin(), steps.cend(),
                         [](const GoalPlanStep &step) { return step.status == GoalPlanStepStatus::complete; });
}

void GoalExecutionPlan::prepareForApproval(const GoalClock &clock)
{
    // The native fields are cleared so that a newly approved plan carries nothing over from an
    // earlier approval; the step results and counters below are cleared likewise.
    nativeGoalID.reset();
    nativeAgentID.reset();
    nativeStatePath.reset();
    nativeWorkspacePath.reset();
    approvedAt = clock();
    updatedAt = clock();
    ++version;
    for (qsizetype index = 0; index < steps.size(); ++index) {
        GoalPlanStep &step = steps[index];
        step.status = index == 0 ? GoalPlanStepStatus::inProgress : GoalPlanStepStatus::pending;
        step.summary.clear();
        step.evidence.clear();
        step.attempts = 0;
        step.noProgressTurns = 0;
        step.lastBlockerKey.reset();
    }
}

namespace {

QStringList cleanedGoalEvidence(const QStringList &evidence)
{
    QStringList cleaned;
    cleaned.reserve(evidence.size());
    for (const QString &entry : evidence) {
        QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            cleaned.append(std::move(trimmed));
    }
    return cleaned;
}

// A refused completion: the reason goes into the step, where the next work prompt shows it.
void refuseGoalStepCompletion(GoalPlanStep &step, const QString &reason)
{
    step.status = GoalPlanStepStatus::inProgress;
    step.summary = reason;
    step.evidence.clear();
    ++step.noProgressTurns;
}

} // namespace

void GoalExecutionPlan::apply(const GoalStepProgressReport &report, const GoalClock &clock)
{
    const std::optional<qsizetype> current = currentStepIndex();
    if (!current)
        return;
    const qsizetype index = *current;
    GoalPlanStep &step = steps[index];
    // Saved before any change, since the counting below compares the new blocker with the previous
    // one.
    const qint64 oldCount = step.noProgressTurns;
    const std::optional<QString> oldKey = step.lastBlockerKey;
    ++step.attempts;
    const QStringList evidence = cleanedGoalEvidence(report.evidence);

    if (report.status == GoalStepProgressStatus::complete) {
        if (evidence.isEmpty()) {
            refuseGoalStepCompletion(step, QStringLiteral("Quillmere rejected the completion claim because it did not include "
                                                  "concrete evidence."));
            step.lastBlockerKey.reset();
            updatedAt = clock();
            return;
        }
        // The output is checked when this step is the last one open, because earlier steps may
        // finish before the file exists. With statuses complete, complete, in progress, a
        // completion of the third step triggers it.
        bool othersComplete = true;
        for (qsizetype other = 0; other < steps.size(); ++other)
            othersComplete = othersComplete && (other == index || steps[other].status == GoalPlanStepStatus::complete);
        if (othersComplete) {
            const GoalOutputVerification verification = GoalOutputVerifier::verify(output);
            using Kind = GoalOutputVerification::Kind;
            if (verification.kind == Kind::missing || verification.kind == Kind::empty) {
                refuseGoalStepCompletion(step, QStringLiteral("Quillmere rejected the completion claim. ") + verification.detail());
                updatedAt = clock();
                return;
            }
        }
    }

    step.summary = report.summary.trimmed();
    step.evidence = evidence;

    if (report.status == GoalStepProgressStatus::blocked) {
        const QString key = report.blockerKey.value_or(QString()).trimmed().toLower();
        if (!key.isEmpty()) {
            // Trimming and lower case make "No Disk " and "no disk" one blocker. Three reports of
            // it in a row count 1, 2, 3; a different key starts again at 1, whatever the count
            // was.
            step.noProgressTurns = oldKey && *oldKey == key ? oldCount + 1 : 1;
            step.lastBlockerKey = key;
        } else {
            // An unnamed blocker raises the count but cannot block the step, because the switch
            // below also wants a key.
            step.noProgressTurns = oldCount + 1;
            step.lastBlockerKey.reset();
        }
    } else {
        // A completion that gets this far has evidence and resets the count; a working report
        // without evidence raises it.
        step.noProgressTurns = evidence.isEmpty() ? oldCount + 1 : 0;
        step.lastBlockerKey.reset();
    }

    switch (report.status) {
    case GoalStepProgressStatus::working:
        step.status = GoalPlanStepStatus::inProgress;
        break;
    case GoalStepProgressStatus::blocked:
        // A count of 3 with a key blocks the step; counts of 1 and 2 leave it in progress for
        // another try.
        step.status = step.lastBlockerKey && step.noProgressTurns > 2 ? GoalPlanStepStatus::blocked
                                                                       : GoalPlanStepStatus::inProgress;
        break;
    case GoalStepProgressStatus::complete: {
        step.status = GoalPlanStepStatus::complete;
        // The search starts after this step and skips completed ones, so a blocked step that
        // follows is set going as well.
        const auto next = std::find_if(steps.begin() + index + 1, steps.end(), [](const GoalPlanStep &later) {
            return later.status != GoalPlanStepStatus::complete;
        });
        if (next != steps.end())
            next->status = GoalPlanStepStatus::inProgress;
        break;
    }
    }
    updatedAt = clock();
}

void GoalExecutionPlan::resetCurrentStepSafetyWindow(const GoalClock &clock)
{
    const std::optional<qsizetype> current = currentStepIndex();
    if (!current)
        return;
    // The status stays as it is, so a blocked step remains blocked; the next report with the same
    // key counts as 1 again.
    steps[*current].noProgressTurns = 0;
    steps[*current].lastBlockerKey.reset();
    updatedAt = clock();
}

std::optional<GoalOutputVerification> GoalExecutionPlan::reopenFinalStepWhenOutputIsMissing(const GoalClock &clock)
{
    if (steps.isEmpty() || completedStepCount() != steps.size())
        return std::nullopt;
    GoalOutputVerification verification = GoalOutputVerifier::verify(output);
    using Kind = GoalOutputVerification::Kind;
    // Other verdicts leave the plan complete and return none, so a returned verification means
    // that the last step was reopened.
    if (verification.kind != Kind::missing && verification.kind != Kind::empty)
        return std::nullopt;
    GoalPlanStep &last = steps.last();
    last.status = GoalPlanStepStatus::inProgress;
    last.summary = QStringLiteral("Quillmere reopened this step because the approved output is not present on disk.");
    last.evidence.clear();
    last.noProgressTurns = 0;
    last.lastBlockerKey.reset();
    updatedAt = clock();
    ++version;
    return verification;
}
