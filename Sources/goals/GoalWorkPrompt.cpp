/*
 * Builds the message for one work turn out of a plan. It states the objective and the output
 * contract, lists the steps with their state, then gives the current step in detail with its saved
 * checkpoint, a host check of the output and the fixed rules. Criteria and evidence are spelled
 * out for the current step only; in the list a step takes just its title and outcome. The progress
 * tags in the rules are the ones GoalProgressParser searches for, so both must change together.
 */
#include "goals/GoalWorkPrompt.h"

namespace {

// The working rules after the opener, up to the end of the message.
const QString workPromptRules = QStringLiteral(
    " the current step from the existing workspace and session state. Inspect existing work before "
    "changing anything, preserve completed results, and do not repeat successful external calls. Work "
    "only toward the current step and approved output contract.\n"
    "\n"
    "Actually call the available file, shell, and test tools when work or verification requires them. "
    "Never invent a tool result, never describe an unexecuted command as evidence, and never claim a "
    "file exists unless the tool call confirmed it on disk.\n"
    "\n"
    "Execution discipline for compact and local models:\n"
    "- Start with the first necessary tool call instead of narrating a plan.\n"
    "- Complete only this current step in the fewest useful tool calls.\n"
    "- For a single-file deliverable, write the complete file directly instead of creating "
    "placeholders.\n"
    "- Keep the visible final response below 180 words; put substantive work in the artifact and tool "
    "calls.\n"
    "\n"
    "At the very end of your response, include exactly one machine-readable progress block:\n"
    "<quillmere_progress>\n"
    "{\"status\":\"working|complete|blocked\",\"summary\":\"short factual progress "
    "summary\",\"evidence\":[\"file, command, test, or observable "
    "result\"],\"blockerKey\":\"stable-kebab-case-condition-or-empty\"}\n"
    "</quillmere_progress>\n"
    "\n"
    "Use status complete only when every criterion for the current step is satisfied. Use blocked only "
    "for a genuine blocker that cannot be resolved autonomously. For blocked, reuse the exact same short "
    "blockerKey on every turn while the underlying condition is unchanged; use an empty value otherwise. "
    "Otherwise use working.\n"
    "\n"
    "Verification must use tools available in this autonomous run. If an approved criterion asks for "
    "manual interaction, browser clicking, visual inspection, or unavailable UI automation, do not wait "
    "or loop on it. Replace it with the strongest deterministic automated smoke test or static "
    "verification you can run, record that evidence, and treat any remaining manual check as optional "
    "handoff guidance. Never wait for user interaction during this run.\n"
    "\n"
    "Do not call create_goal, update_goal, or any other Goal-mutating tool. Quillmere alone advances, "
    "blocks, and completes the durable Goal from the approved plan. You may call get_goal only to read "
    "state.");

// A step in progress is labelled "current" to match the words the rules use for it. The switch has
// no default, so compilers can warn when a new status is added without a label.
QString workStepLabel(GoalPlanStepStatus status)
{
    switch (status) {
    case GoalPlanStepStatus::pending:
        return QStringLiteral("pending");
    case GoalPlanStepStatus::inProgress:
        return QStringLiteral("current");
    case GoalPlanStepStatus::complete:
        return QStringLiteral("complete");
    case GoalPlanStepStatus::blocked:
        return QStringLiteral("blocked");
    }
    return {};
}

// Gives one line for each entry with no line break at the end, so the caller controls the spacing
// that follows. The entries a and b become "- a" and "- b" on two lines; an empty list gives an
// empty text.
QString bulletLines(const QStringList &entries)
{
    QString lines;
    for (const QString &entry : entries) {
        // Testing the text instead of an index works because each entry adds at least its dash, so
        // the text is empty only before the first one.
        if (!lines.isEmpty())
            lines += u'\n';
        lines += QLatin1String("- ") + entry;
    }
    return lines;
}

// The verifier is asked each time a message is built, so the model gets the result for this turn
// and not a remembered one. An output that is not local gets a request for delivery evidence
// instead of the verifier's detail.
QString hostCheck(const GoalOutputContract &output)
{
    const GoalOutputVerification verification = GoalOutputVerifier::verify(output);
    if (verification.kind == GoalOutputVerification::Kind::notLocal)
        return QStringLiteral("Quillmere host filesystem check: this output is delivered outside the local filesystem. "
                              "Provide concrete delivery evidence before reporting the final step complete.");
    return QStringLiteral("Quillmere host filesystem check: ") + verification.detail()
        + QStringLiteral(" You must create and verify the real artifact at this exact destination before reporting "
                         "the final step complete.");
}

} // namespace

QString GoalWorkPrompt::make(const GoalExecutionPlan &plan, bool starting)
{
    QString planLines;
    for (qsizetype index = 0; index < plan.steps.size(); ++index) {
        const GoalPlanStep &step = plan.steps.at(index);
        if (index > 0)
            planLines += u'\n';
        planLines += QString::number(index + 1) + QLatin1String(". [") + workStepLabel(step.status) + QLatin1String("] ")
            + step.title + QStringLiteral(" \u2014 ") + step.outcome;
    }

    // These texts stand when the plan has no current step, and turn the message into a request for
    // a final check of the whole output. The evidence then stays empty and the checkpoint gets its
    // default sentence below.
    QString title = QStringLiteral("Final verification");
    QString outcome = QStringLiteral("Verify the complete output contract.");
    QString criteria = QStringLiteral("- Verify the approved outcome.");
    QString checkpoint;
    QString evidence;
    if (const std::optional<qsizetype> current = plan.currentStepIndex()) {
        const GoalPlanStep &step = plan.steps.at(*current);
        title = step.title;
        outcome = step.outcome;
        // The step's list replaces the default even when it is empty, which leaves nothing under
        // the criteria heading.
        criteria = bulletLines(step.completionCriteria);
        checkpoint = step.summary.trimmed();
        evidence = bulletLines(step.evidence);
    }
    // The summary was trimmed above, so a blank one also gets this sentence. Evidence is kept
    // separately and still follows it when the step has some.
    if (checkpoint.isEmpty())
        checkpoint = QStringLiteral("No verified progress has been saved yet.");

    const GoalOutputContract &output = plan.output;
    // The message ends with the opening verb joined to the rules, which start with a space in
    // mid-sentence: "Begin" or "Continue", then "the current step from the existing workspace".
    // Text added between the two would break that sentence. The brackets around the choice keep +
    // from taking the joined text as its condition.
    return QStringLiteral("A user-approved Quillmere Goal plan is active for this OpenClaw session.\n\nObjective:\n")
        + plan.objective + QStringLiteral("\n\nApproved output contract:\n- Type: ") + output.type
        + QStringLiteral("\n- Format or technology: ") + output.format + QStringLiteral("\n- Destination: ")
        + output.location + QStringLiteral("\n- Open or deliver with: ") + output.launch
        + QStringLiteral("\n\nFinal completion criteria:\n") + bulletLines(output.completionCriteria)
        + QStringLiteral("\n\nApproved plan:\n") + planLines + QStringLiteral("\n\nCurrent step:\n") + title
        + QStringLiteral("\n\nRequired outcome:\n") + outcome + QStringLiteral("\n\nStep completion criteria:\n")
        + criteria + QStringLiteral("\n\nPrevious checkpoint for this step:\n") + checkpoint + u'\n' + evidence
        + QStringLiteral("\n\n") + hostCheck(output) + QStringLiteral("\n\n")
        + (starting ? QStringLiteral("Begin") : QStringLiteral("Continue")) + workPromptRules;
}
