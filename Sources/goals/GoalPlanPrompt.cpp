/*
 * Builds the message that asks a model for a plan, by joining the opening, the goal, the output
 * preference and the fixed instructions in that order. The member names in the JSON sample are the
 * ones GoalPlanParser looks up, so a renamed member must change in both places or it will be read
 * as empty. The upper limit of 8 steps in the text likewise matches the parser's maximumSteps,
 * beyond which steps are dropped.
 */
#include "goals/GoalPlanPrompt.h"

namespace {

// Ends with the heading and a line break because make appends the objective straight after it.
const QString planPromptOpening = QStringLiteral(
    "You are preparing a Quillmere Goal. Plan the work, but do not execute it yet. Do not call tools. Do "
    "not create, edit, delete, download, or run anything. Use only the goal and context already present "
    "in this message and session.\n"
    "\n"
    "Goal:\n");

// The reply format and the planning rules.
const QString planPromptInstructions = QStringLiteral(
    "\n"
    "\n"
    "Return only one JSON object with this exact structure:\n"
    "{\n"
    "  \"output\": {\n"
    "    \"type\": \"Concrete deliverable type\",\n"
    "    \"format\": \"Exact file format or technology\",\n"
    "    \"location\": \"Concrete destination path or delivery location\",\n"
    "    \"launch\": \"How the user opens, runs, or receives it\",\n"
    "    \"completionCriteria\": [\"Observable final acceptance criterion\"]\n"
    "  },\n"
    "  \"steps\": [\n"
    "    {\n"
    "      \"title\": \"Short action title\",\n"
    "      \"outcome\": \"Concrete result produced by this step\",\n"
    "      \"completionCriteria\": [\"Observable evidence that this step is finished\"]\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "\n"
    "Use 2 to 8 meaningful steps. Prefer 2 or 3 steps for a small, focused deliverable. If the output is "
    "one HTML, text, script, or document file, use exactly two steps: create the complete final file, "
    "then verify that exact file. Never add a placeholder-only project structure step for a single-file "
    "output. The output contract must make it unambiguous what files or result the user receives and how "
    "completion is verified. Use a concrete absolute destination inside the user's workspace when the "
    "output is a file or folder.\n"
    "\n"
    "Every step must be verifiable with local files, commands, tests, or other tools available to the "
    "agent. Never make manual user input, browser clicking, visual inspection, or unavailable UI "
    "automation a blocking completion criterion. For an interactive app or game, require deterministic "
    "automated smoke tests or static checks; a manual playthrough may be mentioned only as an optional "
    "handoff check after the automated criteria pass.\n"
    "\n"
    "Do not include markdown fences, commentary, estimates, hidden reasoning, or implementation work.");

} // namespace

QString GoalPlanPrompt::make(const QString &objective, const QString &outputHint)
{
    // Trimming comes before the emptiness test, so a hint of spaces or line breaks counts as blank
    // too.
    const QString hint = outputHint.trimmed();
    // The brackets around the choice are needed: + binds tighter than ?:, so without them the
    // whole joined text before the question mark would become the condition. The instructions
    // start with two line breaks of their own, which set them apart from the hint.
    return planPromptOpening + objective.trimmed() + QStringLiteral("\n\nUser output preference:\n")
        + (hint.isEmpty() ? QStringLiteral("Propose the clearest concrete deliverable.") : hint) + planPromptInstructions;
}
