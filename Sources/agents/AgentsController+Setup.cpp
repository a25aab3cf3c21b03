/*
 * Fills the agent setup fields, works out the models offered for a backend kind, and turns the
 * fields into a save request that runs on a worker. Both ways of opening the panel first refresh
 * the LM Studio list and go on in its callback, where the fields are set and the panel is shown
 * last. An empty m_agentSetupEditingID stands for a new agent; it is set before the model and the
 * mode because agentModelChoices reads it. A save copies the fields into its request and holds
 * m_agentSetupIsRunning until its callback has the outcome.
 */
#include "agents/AgentsController.h"

#include "agents/AgentCommandLines.h"
#include "agents/AgentSaveChain.h"
#include "agents/AgentWorkspaceFiles.h"
#include "core/ApplicationCore.h"
#include "core/OpenClawAction.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "modelchoice/ModelsController.h"
#include "models/ModelChoiceList.h"
#include "models/ModelIdentifier.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

// The agent setup panel: its fields for a new or an existing agent, the models each backend kind
// offers, and the save.

namespace {

// These texts stand for no model at all. The comparison is exact, blanks and letter case included,
// so callers trim first.
bool isPlaceholderModel(const QString &model)
{
    return model.isEmpty() || model == QLatin1String("Unknown") || model == QLatin1String("Not configured");
}

// Adds the trimmed candidate unless it is blank, a placeholder or already offered.
void offer(QStringList &choices, const QString &candidate)
{
    const QString trimmed = candidate.trimmed();
    if (!isPlaceholderModel(trimmed) && !choices.contains(trimmed))
        choices.append(trimmed);
}

// The backend kind chat runs on, which a new agent starts with.
AgentModelMode chatModelMode(ModelsController::InferenceMode mode)
{
    switch (mode) {
    case ModelsController::InferenceMode::Local: return AgentModelMode::Local;
    case ModelsController::InferenceMode::Cloud: return AgentModelMode::Cloud;
    case ModelsController::InferenceMode::OAuth: return AgentModelMode::OAuth;
    }
    // Reached only by a value outside the three enumerators. With no default label, the compiler
    // can warn when a new kind has no case.
    return AgentModelMode::Cloud;
}

} // namespace

// Starts one past the number of agents and climbs until the id is free: with "main" and "agent-3"
// listed it tries agent-3, finds it taken and gives agent-4. Free numbers below the start are not
// looked for.
QString AgentsController::suggestedNewAgentID() const
{
    qsizetype number = agents().size() + 1;
    while (listedAgent(QStringLiteral("agent-") + QString::number(number)))
        ++number;
    return QStringLiteral("agent-") + QString::number(number);
}

// The model an agent without its own one is shown with. The result may be empty when nothing is
// selected for chat either.
QString AgentsController::currentModelForAgentSetup() const
{
    const QString current = m_models.core()->currentModel().trimmed();
    return isPlaceholderModel(current) ? m_models.selectedChatModel().trimmed() : current;
}

QString AgentsController::defaultAgentWorkspace(const QString &agentID)
{
    QString state;
    try {
        state = OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &) {
        // The panel needs some path to show even when no state folder can be selected, hence this
        // fallback. saveAgentSetup has none: it stops on the same error.
        state = QDir(platform::Paths::home()).filePath(QStringLiteral(".openclaw"));
    }
    return QDir(state).filePath(QStringLiteral("workspaces/") + agentID);
}

// The order matters, as callers take the first entry as the default: the edited agent's own model,
// then the current and the chat model, then the lists. A repeated model keeps its earliest place.
QStringList AgentsController::agentModelChoices(AgentModelMode mode) const
{
    QStringList choices;
    // While an agent is edited, its own model leads its mode's choices.
    if (const AgentInfo *edited = m_agentSetupEditingID.isEmpty() ? nullptr : listedAgent(m_agentSetupEditingID)) {
        if (edited->model && agentModelMode(*edited->model) == mode)
            offer(choices, *edited->model);
    }
    const auto offerWhen = [&choices](const QString &candidate, bool fits) {
        if (fits)
            offer(choices, candidate);
    };
    const QString currentModel = m_models.core()->currentModel();
    const QString selectedChatModel = m_models.selectedChatModel();
    switch (mode) {
    case AgentModelMode::Local: {
        const QLatin1String prefix("lmstudio/");
        offerWhen(currentModel, currentModel.startsWith(prefix));
        offerWhen(selectedChatModel, selectedChatModel.startsWith(prefix));
        // The prefix is added only where it is missing, so "abc" and "lmstudio/abc" both become
        // "lmstudio/abc" and are offered once.
        for (const QString &model : m_models.localModels()->localLMStudioModels())
            offer(choices, model.startsWith(prefix) ? model : prefix + model);
        break;
    }
    case AgentModelMode::Cloud: {
        const QLatin1String prefix("openrouter/");
        offerWhen(currentModel, currentModel.startsWith(prefix));
        offerWhen(selectedChatModel, selectedChatModel.startsWith(prefix));
        // Offered without the prefix test, unlike the two above, since this selection belongs to
        // OpenRouter already.
        offer(choices, m_models.selectedOpenRouterModel());
        const QList<OpenRouterModel> live = m_models.openRouterModelsLive();
        // The built-in list stands in only while the live one is empty; the two are not mixed.
        for (const OpenRouterModel &model : live.isEmpty() ? ModelChoiceList::builtInOpenRouterModels() : live)
            offer(choices, model.id);
        break;
    }
    case AgentModelMode::OAuth:
        offerWhen(currentModel, ModelIdentifier::isOAuthRuntimeModelID(currentModel));
        offerWhen(selectedChatModel, ModelIdentifier::isOAuthRuntimeModelID(selectedChatModel));
        for (const OpenRouterModel &model : m_models.oauthModelsLive())
            offer(choices, model.id);
        break;
    }
    return choices;
}

// Keeps a model the mode offers, else takes the first choice. Going to Local with "openrouter/x"
// set and "lmstudio/a" first among the choices gives "lmstudio/a"; a mode with no choices leaves
// the model empty.
void AgentsController::reconcileAgentSetupModelForMode()
{
    const QStringList choices = agentModelChoices(m_agentSetupMode);
    if (!choices.contains(m_agentSetupModel))
        setAgentSetupModel(choices.value(0));
}

void AgentsController::beginNewAgentSetup()
{
    // Nothing here waits for this refresh. If the live list changes after the panel has opened,
    // modelChoicesChanged tells the views to ask again.
    if (m_models.openRouterModelsLive().isEmpty())
        m_models.refreshOpenRouterModels();
    // The model choice reads the list and may answer after this controller is gone.
    m_models.localModels()->refreshLocalLMStudioModels([this, alive = QPointer<AgentsController>(this)] {
        if (alive)
            continueNewAgentSetup();
    });
}

void AgentsController::continueNewAgentSetup()
{
    const QString id = suggestedNewAgentID();
    // Cleared first: with an old id still set, agentModelChoices would put that agent's model at
    // the head of the new agent's choices.
    setAgentSetupEditingID(QString());
    setAgentSetupID(id);
    setAgentSetupName(QString());
    setAgentSetupEmoji(QStringLiteral("\u26A1"));
    setAgentSetupGoal(QString());
    setAgentSetupWorkspace(defaultAgentWorkspace(id));
    setAgentSetupMode(chatModelMode(m_models.inferenceMode()));
    // Setting the mode keeps an earlier panel's model if the mode offers it, so the first choice
    // is assigned outright for a fresh start.
    setAgentSetupModel(agentModelChoices(m_agentSetupMode).value(0));
    setAgentSetupStatus(QString());
    setShowAgentSetupPanel(true);
}

void AgentsController::beginEditAgentSetup(const QString &agentID)
{
    if (const AgentInfo *agent = listedAgent(agentID))
        beginEditAgentSetup(*agent);
}

// The agent is captured by value: the reference may point into the listed agents, which a refresh
// can replace before the callback runs.
void AgentsController::beginEditAgentSetup(const AgentInfo &agent)
{
    // The model choice reads the list and may answer after this controller is gone.
    m_models.localModels()->refreshLocalLMStudioModels([this, alive = QPointer<AgentsController>(this), agent] {
        if (!alive)
            return;
        // A goal already known saves the disk read; otherwise IDENTITY.md is read on a worker and
        // the panel opens once that answer is back.
        if (agent.goal) {
            continueEditAgentSetup(agent);
            return;
        }
        // No goal when the list came: the workspace may have one by now.
        OpenClawAction::start(
            this, [workspace = agent.workspace](InstallerEngine &) { return AgentWorkspaceFiles::agentGoalFromWorkspace(workspace); },
            [this, agent](const std::optional<QString> &goal) {
                AgentInfo reread = agent;
                reread.goal = goal;
                continueEditAgentSetup(reread);
            });
    });
}

void AgentsController::continueEditAgentSetup(const AgentInfo &agent)
{
    // The id comes first so that the agent's own model counts among the choices. The model comes
    // before the mode, because assigning the mode checks the model that is set at that moment and
    // would replace a stale one.
    setAgentSetupEditingID(agent.id);
    setAgentSetupID(agent.id);
    // A display name equal to the id means that no separate name is known, so the field stays
    // empty rather than presenting the id as a chosen name.
    setAgentSetupName(agent.displayName() == agent.id ? QString() : agent.displayName());
    setAgentSetupEmoji(agent.identityEmoji.value_or(QString()));
    setAgentSetupGoal(agent.goal.value_or(QString()));
    setAgentSetupWorkspace(agent.workspace.value_or(defaultAgentWorkspace(agent.id)));
    const QString model = agent.model.value_or(currentModelForAgentSetup());
    setAgentSetupModel(model);
    setAgentSetupMode(agentModelMode(model));
    reconcileAgentSetupModelForMode();
    setAgentSetupStatus(QString());
    setShowAgentSetupPanel(true);
}

void AgentsController::cancelAgentSetup()
{
    // The panel stays up during a save, so that its status and outcome have a place to appear.
    if (m_agentSetupIsRunning)
        return;
    setShowAgentSetupPanel(false);
    setAgentSetupStatus(QString());
}

// Checks the fields, builds the request and starts the worker. The early returns before the
// running flag is set change nothing but the status, and the fields stay as typed for another try.
void AgentsController::saveAgentSetup()
{
    if (m_agentSetupIsRunning)
        return;
    // Trimming comes before the match because "$" also matches ahead of a final line feed.
    // "agent_2" passes; "my agent" and an empty id do not.
    const QString id = m_agentSetupID.trimmed();
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // An id that begins with "-" would reach OpenClaw as an option (`agents add --help` prints help
    // and succeeds without creating anything).
    if (!idPattern.match(id).hasMatch() || AgentCommandLines::looksLikeOption(id)) {
        setAgentSetupStatus(QStringLiteral("Use only letters, numbers, dash or underscore for the agent id."));
        return;
    }
    AgentSaveChain::Request request;
    request.id = id;
    // Decided by how the panel was opened, not by whether the id is already listed.
    request.isNew = m_agentSetupEditingID.isEmpty();
    request.name = m_agentSetupName.trimmed();
    request.emoji = m_agentSetupEmoji.trimmed();
    request.goal = m_agentSetupGoal.trimmed();
    request.model = m_agentSetupModel.trimmed();
    const QString workspace = m_agentSetupWorkspace.trimmed();
    // A blank workspace takes the default for the id as typed now, which may differ from the id
    // first suggested.
    request.workspace = AgentWorkspaceFiles::expandedHomePath(workspace.isEmpty() ? defaultAgentWorkspace(id) : workspace);
    if (const AgentInfo *existing = listedAgent(id))
        request.existingAgentDir = existing->agentDir;
    try {
        request.selectedStatePath =
            OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &error) {
        setAgentSetupStatus(
            QStringLiteral("Select one OpenClaw profile before creating or editing an agent. Nothing was changed. ")
            + error.message());
        return;
    }

    // Set only after the last early return: the callback below is what clears it, and while it is
    // set both saving and cancelling are ignored.
    setAgentSetupIsRunning(true);
    setAgentSetupStatus(request.isNew ? QStringLiteral("Creating agent...") : QStringLiteral("Saving agent..."));
    appendAgentLog(m_agentSetupStatus);
    OpenClawAction::start(
        this,
        [request](InstallerEngine &engine) {
            // The chain gets its two effects as functions, running a command and writing the model
            // to the configuration. It works on its own copy of the request, so later edits in the
            // panel do not reach it.
            return AgentSaveChain::run(
                request,
                [](const QString &command) {
                    return OpenClawAction::run(command, OpenClawAction::limits().agentChange);
                },
                [&engine](const QString &model) { return engine.writeModelToConfig(model); });
        },
        [this, id](const AgentSaveChain::Outcome &outcome) {
            // Cleared on failure too, so that the user can correct the fields in the still open
            // panel and save again.
            setAgentSetupIsRunning(false);
            setAgentSetupStatus(outcome.lines.join(QLatin1Char('\n')));
            appendAgentLog(m_agentSetupStatus);
            if (!outcome.succeeded)
                return;
            setShowAgentSetupPanel(false);
            refreshAgents();
            // The chat shows the model just written for it.
            if (id == QLatin1String("main"))
                m_models.refreshOpenClawChatInfo();
        });
}
