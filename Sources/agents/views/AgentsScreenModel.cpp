/*
 * Links an AgentsController to the Agents screen: it derives what the screen shows and turns
 * control actions into calls on the controller. setState connects the controller's signals; a
 * reset of the agent list or a change of assignments then refreshes the cached counts and
 * assignments. The setup and deletion texts are not cached but worked out on each read and
 * announced through changed(). Without a controller the getters fall back to defaults and the
 * actions on it do nothing.
 */
#include "agents/views/AgentsScreenModel.h"

#include "core/OpenClawAction.h"
#include "core/OpenClawDocs.h"
#include "platform/ToolPaths.h"

AgentsScreenModel::AgentsScreenModel(QObject *parent)
    : QObject(parent)
{
}

void AgentsScreenModel::setState(AgentsController *state)
{
    // Going on twice for one controller would connect each signal twice, as connect does not look
    // for duplicates, and every update would then run twice.
    if (!m_state.relink(state))
        return;
    if (m_state) {
        AgentsController *agents = m_state.get();
        // The routes are renewed as well, because a row's badges also depend on its default flag
        // and bindings, which come with the list.
        connect(agents->agentsModel(), &QAbstractItemModel::modelReset, this, [this] {
            updateCounts();
            updateAssignments();
        });
        connect(agents, &AgentsController::assignmentsChanged, this, &AgentsScreenModel::updateAssignments);
        // All six feed properties computed on read, so one shared signal is enough. The loop works
        // only while these signals have the same signature, since the list deduces a single
        // pointer type.
        for (auto signal : {&AgentsController::agentsIsLoadingChanged, &AgentsController::agentSetupEditingIDChanged,
                            &AgentsController::agentSetupIsRunningChanged, &AgentsController::agentSetupStatusChanged,
                            &AgentsController::agentDeleteCandidateIDChanged, &AgentsController::agentDeleteCandidateNameChanged})
            connect(agents, signal, this, &AgentsScreenModel::changed);
        connect(agents, &AgentsController::modelChoicesChanged, this, [this] {
            ++m_modelChoicesRevision;
            emit modelChoicesChanged();
        });
    }
    // Also runs when the controller was taken away, which clears the counts and assignments of the
    // former one.
    updateCounts();
    updateAssignments();
    emit stateChanged();
    emit changed();
}

void AgentsScreenModel::updateCounts()
{
    m_counts = m_state ? AgentScreenRules::counts(m_state->agents()) : AgentScreenRules::Counts();
    emit countsChanged();
}

void AgentsScreenModel::updateAssignments()
{
    m_assignments = m_state ? AgentScreenRules::Assignments::of(m_state->jobAgentIDs(), m_state->cardAgentIDs())
                            : AgentScreenRules::Assignments();
    // The assignments are replaced before the number rises and the signal fires, so a row that
    // calls routes() again in response gets the new badges.
    ++m_routesRevision;
    emit routesChanged();
}

QString AgentsScreenModel::emptyText() const
{
    return m_state && m_state->agentsIsLoading() ? QStringLiteral("Checking agents...")
                                                           : QStringLiteral("No agent inventory loaded yet.");
}

QString AgentsScreenModel::setupTitle() const
{
    return AgentScreenRules::setupHeader(m_state ? m_state->agentSetupEditingID() : QString()).label;
}

QString AgentsScreenModel::setupIcon() const
{
    return AgentScreenRules::setupHeader(m_state ? m_state->agentSetupEditingID() : QString()).icon;
}

QString AgentsScreenModel::saveLabel() const
{
    return m_state ? AgentScreenRules::saveLabel(m_state->agentSetupEditingID(),
                                                 m_state->agentSetupIsRunning())
                   : AgentScreenRules::saveLabel(QString(), false);
}

QString AgentsScreenModel::setupStatusText() const
{
    return AgentScreenRules::setupStatusText(m_state ? m_state->agentSetupStatus() : QString());
}

bool AgentsScreenModel::setupStatusIsFailure() const
{
    return m_state && AgentScreenRules::setupStatusIsFailure(m_state->agentSetupStatus());
}

QStringList AgentsScreenModel::emojiChoices()
{
    return AgentScreenRules::emojiChoices();
}

QString AgentsScreenModel::deleteMessage() const
{
    return m_state ? AgentScreenRules::deleteMessage(m_state->agentDeleteCandidateName(),
                                                     m_state->agentDeleteCandidateID())
                   : QString();
}

// The unnamed last argument is the revision. Its value is not read; passing it makes a QML binding
// depend on the revision property and so run again when that is announced.
QVariantList AgentsScreenModel::routes(const QString &agentID, bool isDefault, int bindings, int) const
{
    // Only these three fields are filled in and the rest keep their defaults. A route rule that
    // needs another field must have it passed in here too.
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
    return AgentScreenRules::modelPickerEntries(m_state ? m_state->agentModelChoices(mode) : QStringList());
}

int AgentsScreenModel::modelIndex(int mode, const QString &model, int) const
{
    return AgentScreenRules::modelPickerIndex(m_state ? m_state->agentModelChoices(mode) : QStringList(), model);
}

void AgentsScreenModel::chooseMode(int mode)
{
    if (m_state && mode >= 0 && mode < AgentModels::allModes().size())
        m_state->setAgentSetupMode(AgentModels::allModes().at(mode));
}

void AgentsScreenModel::chooseModel(int mode, int index)
{
    if (!m_state)
        return;
    // The picker puts the default entry before the choices, so indexes are shifted by one. With
    // three choices, index 1 picks choices.at(0), index 3 picks choices.at(2), and -1 or 4 changes
    // nothing.
    const QStringList choices = m_state->agentModelChoices(mode);
    if (index == 0)
        m_state->setAgentSetupModel(QString());
    else if (index > 0 && index <= choices.size())
        m_state->setAgentSetupModel(choices.at(index - 1));
}

void AgentsScreenModel::shown()
{
    if (!m_state)
        return;
    // The status text doubles as the load flag: once it reads anything else, a return to the
    // screen does not refresh the agents. It has to match the controller's own text exactly.
    const QString notLoaded = QStringLiteral("Not loaded");
    if (m_state->agentsStatus() == notLoaded)
        m_state->refreshAgents();
    m_state->loadScheduledJobsOnce();
}

void AgentsScreenModel::openDocs()
{
    // The address names OpenClaw, so the profile guard refuses it while no single profile is
    // selected; like a browser that does not open, that is not reported.
    const QString command = AgentScreenRules::openDocsCommand(platform::ToolPaths::path(platform::Tool::Open),
                                                              openClawDocsAddress(QStringLiteral("/cli/agents")));
    // The command is captured by value because the work runs after this method has returned.
    OpenClawAction::start(
        this, [command](InstallerEngine &) { return OpenClawAction::run(command, OpenClawAction::limits().listing); },
        [](const ShellResult &) {});
}
