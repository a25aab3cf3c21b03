#include "agents/views/AgentsScreenModel.h"

#include "core/OpenClawAction.h"
#include "core/OpenClawDocs.h"
#include "platform/ToolPaths.h"

AgentsScreenModel::AgentsScreenModel(QObject *parent)
    : QObject(parent)
{
}

void AgentsScreenModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        InstallerViewModel *linked = m_state.get();
        AgentsController *agents = linked->agents();
        connect(agents->agentsModel(), &QAbstractItemModel::modelReset, this, [this] {
            updateCounts();
            updateAssignments();
        });
        connect(linked->cron(), &CronController::cronJobsChanged, this, &AgentsScreenModel::updateAssignments);
        connect(linked->board(), &BoardController::kanbanColumnsChanged, this, &AgentsScreenModel::updateAssignments);
        for (auto signal : {&AgentsController::agentsIsLoadingChanged, &AgentsController::agentSetupEditingIDChanged,
                            &AgentsController::agentSetupIsRunningChanged, &AgentsController::agentSetupStatusChanged,
                            &AgentsController::agentDeleteCandidateIDChanged, &AgentsController::agentDeleteCandidateNameChanged})
            connect(agents, signal, this, &AgentsScreenModel::changed);
        // The models offered come from the model choice, and the edited agent's own model leads them.
        const auto bumpModelChoices = [this] {
            ++m_modelChoicesRevision;
            emit modelChoicesChanged();
        };
        connect(linked, &InstallerViewModel::selectedChatModelChanged, this, bumpModelChoices);
        for (auto signal : {&ModelsController::openRouterModelsLiveChanged, &ModelsController::oauthModelsLiveChanged,
                            &ModelsController::selectedOpenRouterModelChanged})
            connect(linked->models(), signal, this, bumpModelChoices);
        connect(linked->localModels(), &LocalModelsController::localLMStudioModelsChanged, this, bumpModelChoices);
        connect(agents, &AgentsController::agentSetupEditingIDChanged, this, bumpModelChoices);
        connect(linked->core(), &ApplicationCore::currentModelChanged, this, bumpModelChoices);
    }
    updateCounts();
    updateAssignments();
    emit stateChanged();
    emit changed();
}

void AgentsScreenModel::updateCounts()
{
    m_counts = m_state ? AgentScreenRules::counts(m_state->agents()->agents()) : AgentScreenRules::Counts();
    emit countsChanged();
}

void AgentsScreenModel::updateAssignments()
{
    QStringList jobs, cards;
    if (m_state) {
        for (const CronJobInfo &job : m_state->cron()->cronJobs())
            jobs << job.agentID.value_or(QString());
        for (const KanbanCard &card : KanbanColumn::kanbanCards(m_state->board()->kanbanColumns()))
            cards << card.agentID;
    }
    m_assignments = AgentScreenRules::Assignments::of(jobs, cards);
    ++m_routesRevision;
    emit routesChanged();
}

QString AgentsScreenModel::emptyText() const
{
    return m_state && m_state->agents()->agentsIsLoading() ? QStringLiteral("Checking agents...")
                                                           : QStringLiteral("No agent inventory loaded yet.");
}

QString AgentsScreenModel::setupTitle() const
{
    return AgentScreenRules::setupHeader(m_state ? m_state->agents()->agentSetupEditingID() : QString()).label;
}

QString AgentsScreenModel::setupIcon() const
{
    return AgentScreenRules::setupHeader(m_state ? m_state->agents()->agentSetupEditingID() : QString()).icon;
}

QString AgentsScreenModel::saveLabel() const
{
    return m_state ? AgentScreenRules::saveLabel(m_state->agents()->agentSetupEditingID(),
                                                 m_state->agents()->agentSetupIsRunning())
                   : AgentScreenRules::saveLabel(QString(), false);
}

QString AgentsScreenModel::setupStatusText() const
{
    return AgentScreenRules::setupStatusText(m_state ? m_state->agents()->agentSetupStatus() : QString());
}

bool AgentsScreenModel::setupStatusIsFailure() const
{
    return m_state && AgentScreenRules::setupStatusIsFailure(m_state->agents()->agentSetupStatus());
}

QStringList AgentsScreenModel::emojiChoices()
{
    return AgentScreenRules::emojiChoices();
}

QString AgentsScreenModel::deleteMessage() const
{
    return m_state ? AgentScreenRules::deleteMessage(m_state->agents()->agentDeleteCandidateName(),
                                                     m_state->agents()->agentDeleteCandidateID())
                   : QString();
}

QVariantList AgentsScreenModel::routes(const QString &agentID, bool isDefault, int bindings, int) const
{
    AgentInfo agent;
    agent.id = agentID;
    agent.isDefault = isDefault;
    agent.bindings = bindings;
    QList<AgentScreenRules::Badge> badges = AgentScreenRules::routes(agent, m_assignments);
    if (badges.isEmpty())
        badges << AgentScreenRules::notAssignedBadge();
    QVariantList list;
    for (const AgentScreenRules::Badge &badge : badges)
        list << badge.toVariant();
    return list;
}

QStringList AgentsScreenModel::modelEntries(int mode, int) const
{
    return AgentScreenRules::modelPickerEntries(m_state ? m_state->agents()->agentModelChoices(mode) : QStringList());
}

int AgentsScreenModel::modelIndex(int mode, const QString &model, int) const
{
    return AgentScreenRules::modelPickerIndex(m_state ? m_state->agents()->agentModelChoices(mode) : QStringList(), model);
}

void AgentsScreenModel::chooseMode(int mode)
{
    if (m_state && mode >= 0 && mode < AgentModels::allModes().size())
        m_state->agents()->setAgentSetupMode(AgentModels::allModes().at(mode));
}

void AgentsScreenModel::chooseModel(int mode, int index)
{
    if (!m_state)
        return;
    const QStringList choices = m_state->agents()->agentModelChoices(mode);
    if (index == 0)
        m_state->agents()->setAgentSetupModel(QString());
    else if (index > 0 && index <= choices.size())
        m_state->agents()->setAgentSetupModel(choices.at(index - 1));
}

void AgentsScreenModel::shown()
{
    if (!m_state)
        return;
    const QString notLoaded = QStringLiteral("Not loaded");
    if (m_state->agents()->agentsStatus() == notLoaded)
        m_state->agents()->refreshAgents();
    if (m_state->cron()->cronJobsStatus() == notLoaded)
        m_state->cron()->refreshCronJobs(true);
}

void AgentsScreenModel::openDocs()
{
    // The address names OpenClaw, so the profile guard refuses it while no single profile is
    // selected; like a browser that does not open, that is not reported.
    const QString command = AgentScreenRules::openDocsCommand(platform::ToolPaths::path(platform::Tool::Open),
                                                              openClawDocsAddress(QStringLiteral("/cli/agents")));
    OpenClawAction::start(
        this, [command](InstallerEngine &) { return OpenClawAction::run(command, OpenClawAction::limits().listing); },
        [](const ShellResult &) {});
}
