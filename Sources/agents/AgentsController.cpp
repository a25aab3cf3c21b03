/*
 * Loads the agent list, announces changes that affect the model choices or assignments, and
 * deletes agents. Listing and deletion follow one pattern: a running flag blocks a second start, a
 * worker runs the command, and the callback clears the flag before looking at the result. A failed
 * listing leaves the published agents in place. A successful deletion ends in a new listing, which
 * is how the agent leaves the list.
 */
#include "agents/AgentsController.h"

#include "agents/AgentCommandLines.h"
#include "agents/AgentWorkspaceFiles.h"
#include "core/ApplicationCore.h"
#include "core/OpenClawAction.h"
#include "engine/InstallerEngine.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QJsonArray>

#include <optional>
#include <utility>

// The agent inventory and deletion. Agents load when a screen or an editor needs them, never at
// start-up.

namespace {

// What a listing run gives back: the tool's answer and, when it was a list of agents, the records
// with the goals read from their workspaces (on the worker: the reads touch the disk).
struct AgentListing
{
    ShellResult result;
    std::optional<QList<AgentInfo>> agents;
};

// No value means that the listing failed, while an empty list is a good answer and gets published.
// Entries that fromListingEntry turns down are skipped without failing the rest. Each goal costs a
// file read, so this belongs on a worker.
std::optional<QList<AgentInfo>> parsedAgents(const ShellResult &result)
{
    if (result.exitCode != 0)
        return std::nullopt;
    const std::optional<QJsonArray> entries = InstallerEngine::firstJSONArrayOfObjects(result.output);
    if (!entries)
        return std::nullopt;
    QList<AgentInfo> agents;
    for (const QJsonValue &entry : *entries) {
        if (std::optional<AgentInfo> agent = AgentInfo::fromListingEntry(entry.toObject())) {
            agent->goal = AgentWorkspaceFiles::agentGoalFromWorkspace(agent->workspace);
            agents.append(*agent);
        }
    }
    AgentInfo::sortForListing(agents);
    return agents;
}

} // namespace

// The models controller is held by reference and must outlive this object. The connections pass
// its changes on as one signal, without saying which choice changed, so receivers ask
// agentModelChoices again.
AgentsController::AgentsController(ModelsController &models, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_models(models)
    , m_dependencies(std::move(dependencies))
{
    // The edited agent's own model leads the choices.
    connect(this, &AgentsController::agentSetupEditingIDChanged, this, &AgentsController::modelChoicesChanged);
    // So do the model choice's lists and selections, and the chat agent's model as last read.
    for (auto signal : {&ModelsController::selectedChatModelChanged, &ModelsController::openRouterModelsLiveChanged,
                        &ModelsController::oauthModelsLiveChanged, &ModelsController::selectedOpenRouterModelChanged})
        connect(&m_models, signal, this, &AgentsController::modelChoicesChanged);
    // Kept out of the loop above because the braced list needs member pointers of one type, and
    // this signal belongs to another class.
    connect(m_models.localModels(), &LocalModelsController::localLMStudioModelsChanged, this,
            &AgentsController::modelChoicesChanged);
    connect(m_models.core(), &ApplicationCore::currentModelChanged, this, &AgentsController::modelChoicesChanged);
}

void AgentsController::setJobAgentIDs(const QStringList &agentIDs)
{
    m_jobAgentIDs = agentIDs;
    emit assignmentsChanged();
}

void AgentsController::setCardAgentIDs(const QStringList &agentIDs)
{
    m_cardAgentIDs = agentIDs;
    emit assignmentsChanged();
}

void AgentsController::loadScheduledJobsOnce()
{
    // The function may be unset, and calling an empty std::function throws.
    if (m_dependencies.loadScheduledJobsOnce)
        m_dependencies.loadScheduledJobsOnce();
}

void AgentsController::appendAgentLog(const QString &line)
{
    setAgentLogs(OpenClawAction::appendedLine(m_agentLogs, line));
}

// The pointer leads into the model's own list, so use it at once and do not keep it across
// setAgents. Ids are compared exactly; an unknown one gives null.
const AgentInfo *AgentsController::listedAgent(const QString &agentID) const
{
    for (const AgentInfo &agent : agents()) {
        if (agent.id == agentID)
            return &agent;
    }
    return nullptr;
}

void AgentsController::refreshAgents()
{
    if (m_agentsIsLoading)
        return;
    // Set before the worker starts, so that a second call made in the meantime returns at the
    // check above.
    setAgentsIsLoading(true);
    setAgentsStatus(QStringLiteral("Checking agents..."));
    appendAgentLog(QStringLiteral("Running agent inventory..."));
    OpenClawAction::start(
        this,
        [](InstallerEngine &) {
            AgentListing listing;
            listing.result = OpenClawAction::run(AgentCommandLines::listAgents(), OpenClawAction::limits().listing);
            listing.agents = parsedAgents(listing.result);
            return listing;
        },
        [this](const AgentListing &listing) {
            setAgentsIsLoading(false);
            // Returning here skips setAgents, so the last good list stays on screen beside the
            // failure text.
            if (!listing.agents) {
                setAgentsStatus(QStringLiteral("Could not load agents"));
                appendAgentLog(QStringLiteral("Failed to load agents: ") + OpenClawAction::shown(listing.result.output));
                return;
            }
            setAgents(*listing.agents);
            setAgentsStatus(AgentInfo::inventoryStatus(*listing.agents));
            appendAgentLog(QStringLiteral("Agent inventory refreshed."));
        });
}

void AgentsController::requestDeleteAgent(const QString &agentID)
{
    if (const AgentInfo *agent = listedAgent(agentID))
        requestDeleteAgent(*agent);
}

// Only records the candidate and asks for confirmation; deletePendingAgent does the work. Refusing
// while a deletion runs keeps the candidate from changing under it.
void AgentsController::requestDeleteAgent(const AgentInfo &agent)
{
    if (agent.isDefault || m_agentDeleteIsRunning)
        return;
    setAgentDeleteCandidateID(agent.id);
    setAgentDeleteCandidateName(agent.displayName());
    setShowAgentDeleteConfirmation(true);
}

void AgentsController::deletePendingAgent()
{
    const QString id = m_agentDeleteCandidateID.trimmed();
    // Checked again here because this method can be invoked without the request before it. The
    // "main" id is refused by name, apart from the isDefault test.
    if (id.isEmpty() || id == QLatin1String("main") || m_agentDeleteIsRunning)
        return;
    setAgentDeleteIsRunning(true);
    // Copied for the callback, which clears both candidate fields before it writes its log lines.
    const QString name = m_agentDeleteCandidateName.isEmpty() ? id : m_agentDeleteCandidateName;
    appendAgentLog(QStringLiteral("Deleting agent ") + name + QStringLiteral("..."));
    OpenClawAction::start(
        this,
        [id](InstallerEngine &) {
            return OpenClawAction::run(AgentCommandLines::deleteAgent(id), OpenClawAction::limits().agentChange);
        },
        [this, id, name](const ShellResult &result) {
            setAgentDeleteIsRunning(false);
            // Cleared after a failure as well, so another try has to start with
            // requestDeleteAgent.
            setAgentDeleteCandidateID(QString());
            setAgentDeleteCandidateName(QString());
            const QString output = OpenClawAction::shown(result.output.trimmed());
            if (result.exitCode != 0) {
                appendAgentLog(QStringLiteral("Failed to delete agent ") + name + QStringLiteral(": ")
                               + (output.isEmpty() ? QStringLiteral("unknown error") : output));
                return;
            }
            appendAgentLog(QStringLiteral("Deleted agent ") + name + QLatin1Char('.'));
            if (!output.isEmpty())
                appendAgentLog(output);
            // The setup panel may still be editing the agent that is now gone. It is closed and
            // the id cleared, or a save from it would count as a change to an existing agent.
            if (m_agentSetupEditingID == id) {
                setShowAgentSetupPanel(false);
                setAgentSetupEditingID(QString());
            }
            refreshAgents();
        });
}
