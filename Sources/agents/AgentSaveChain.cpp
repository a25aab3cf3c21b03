/*
 * Carries out one save request step by step and returns the status lines together with a success
 * flag. The shell and the configuration writer come in as functions, while commands are built by
 * AgentCommandLines and files written by AgentWorkspaceFiles. A failed step returns with succeeded
 * still false, and steps already done are not undone, so the lines show how far the save came.
 */
#include "agents/AgentSaveChain.h"

#include "agents/AgentCommandLines.h"
#include "agents/AgentWorkspaceFiles.h"
#include "engine/SecretRedactor.h"

namespace {

QString shown(const QString &output)
{
    return SecretRedactor::redactConfigText(output);
}

} // namespace

AgentSaveChain::Outcome AgentSaveChain::run(const Request &request, const Runner &runner,
                                            const ModelConfigWriter &writeModelToConfig)
{
    Outcome outcome;
    QStringList &lines = outcome.lines;

    if (request.isNew) {
        const ShellResult created =
            runner(AgentCommandLines::addAgent(request.id, request.workspace, request.model));
        if (created.exitCode != 0) {
            lines << QStringLiteral("Agent create failed: ") + shown(created.output);
            return outcome;
        }
        lines << QStringLiteral("Agent ") + request.id + QStringLiteral(" created.");
    }

    // An empty model leaves both the configuration and the agent's model file untouched.
    if (!request.model.isEmpty()) {
        bool configFailed = false;
        // Only the agent "main" has its model written to the configuration as well. A failure
        // there does not return at once: the model file is still written and the chain stops after
        // that, so the lines can hold both "Model config failed: ..." and "Model set to ...".
        if (request.id == QLatin1String("main")) {
            const StepResult configured = writeModelToConfig(request.model);
            if (configured.state == InstallState::Fail) {
                lines << QStringLiteral("Model config failed: ") + configured.message;
                configFailed = true;
            }
        }
        const AgentWorkspaceFiles::Written saved = AgentWorkspaceFiles::writeAgentModelSelection(
            request.id, request.model, request.existingAgentDir, request.selectedStatePath);
        if (!saved.ok) {
            lines << QStringLiteral("Model save failed: ") + saved.message;
            return outcome;
        }
        lines << QStringLiteral("Model set to ") + request.model + QLatin1Char('.');
        if (configFailed)
            return outcome;
    }

    const bool hasIdentity = !request.name.isEmpty() || !request.emoji.isEmpty();
    if (hasIdentity || !request.goal.isEmpty()) {
        const AgentWorkspaceFiles::Written written = AgentWorkspaceFiles::writeAgentIdentityFile(
            request.id, request.name, request.emoji, request.goal, request.workspace);
        if (!written.ok) {
            lines << QStringLiteral("Identity file failed: ") + written.message;
            return outcome;
        }
        // With a goal given the line reads "Goal saved.", even when a name or emoji went into the
        // same file.
        lines << (request.goal.isEmpty() ? QStringLiteral("Identity file saved.") : QStringLiteral("Goal saved."));
    }

    // setIdentity carries only name and emoji, so a request with nothing but a goal skips the
    // command and ends in success below.
    if (hasIdentity) {
        const ShellResult identity = runner(AgentCommandLines::setIdentity(request.id, request.name, request.emoji));
        if (identity.exitCode != 0) {
            lines << QStringLiteral("Identity save failed: ") + shown(identity.output);
            return outcome;
        }
        lines << QStringLiteral("Name and emoji saved.");
        outcome.succeeded = true;
        return outcome;
    }

    if (request.goal.isEmpty()) {
        // Nothing given: the workspace gets the managed file, unless the user or the agent wrote one.
        const AgentWorkspaceFiles::Written ready = AgentWorkspaceFiles::writeAgentIdentityFile(
            request.id, request.id, QString(), QString(), request.workspace, true);
        // A failure here leaves no line and does not fail the save, unlike the steps above.
        if (ready.ok)
            lines << QStringLiteral("Workspace identity file ready.");
    }
    outcome.succeeded = true;
    return outcome;
}
