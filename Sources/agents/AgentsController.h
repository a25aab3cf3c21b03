#pragma once

#include "agents/AgentInfo.h"
#include "agents/AgentListModel.h"
#include "agents/AgentModelMode.h"
#include "core/PublishedField.h"
#include "models/OpenRouterModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class ModelsController;

// The Agents screen's state and actions: the inventory, the setup panel and the deletion. Agents
// load when a screen or an editor needs them, never at start-up. The setup panel offers the models
// that the model choice it is given knows of, which it reads at each ask. Where each
// agent is used comes from the scheduled jobs and the board, which sit above the agents: the root
// hands their agent ids over whenever they change.
class AgentsController : public QObject
{
    Q_OBJECT

public:
    // What the Agents screen reaches of the features above it.
    struct Dependencies
    {
        // Loads the scheduled jobs, silently, while they were never loaded, so that the agents they
        // name arrive: the jobs name agents, so they sit above them.
        std::function<void()> loadScheduledJobsOnce;
    };

private:
    QUILLMERE_FIELD(QString, agentsStatus, setAgentsStatus, nullptr) = QStringLiteral("Not loaded");
    QUILLMERE_FIELD(bool, agentsIsLoading, setAgentsIsLoading, nullptr) = false;
    QUILLMERE_FIELD(QString, agentLogs, setAgentLogs, nullptr);
    QUILLMERE_FIELD(bool, showAgentSetupPanel, setShowAgentSetupPanel, nullptr) = false;
    QUILLMERE_FIELD(bool, showAgentDeleteConfirmation, setShowAgentDeleteConfirmation, nullptr) = false;
    QUILLMERE_FIELD(QString, agentDeleteCandidateID, setAgentDeleteCandidateID, nullptr);
    QUILLMERE_FIELD(QString, agentDeleteCandidateName, setAgentDeleteCandidateName, nullptr);
    QUILLMERE_FIELD(bool, agentDeleteIsRunning, setAgentDeleteIsRunning, nullptr) = false;
    QUILLMERE_FIELD(QString, agentSetupEditingID, setAgentSetupEditingID, nullptr);
    QUILLMERE_FIELD(QString, agentSetupID, setAgentSetupID, nullptr);
    QUILLMERE_FIELD(QString, agentSetupName, setAgentSetupName, nullptr);
    QUILLMERE_FIELD(QString, agentSetupEmoji, setAgentSetupEmoji, nullptr);
    QUILLMERE_FIELD(QString, agentSetupGoal, setAgentSetupGoal, nullptr);
    QUILLMERE_FIELD(QString, agentSetupWorkspace, setAgentSetupWorkspace, nullptr);
    QUILLMERE_FIELD(QString, agentSetupModel, setAgentSetupModel, nullptr);
    // Every assignment keeps the setup's model among the new mode's choices.
    QUILLMERE_FIELD(AgentModelMode, agentSetupMode, setAgentSetupMode, &AgentsController::reconcileAgentSetupModelForMode)
        = AgentModelMode::Cloud;
    QUILLMERE_FIELD(QString, agentSetupStatus, setAgentSetupStatus, nullptr);
    QUILLMERE_FIELD(bool, agentSetupIsRunning, setAgentSetupIsRunning, nullptr) = false;

    // The agents of the last good listing, in listing order; `agents` in the views is their model.
    Q_PROPERTY(AgentListModel *agents READ agentsModel CONSTANT)

public:
    AgentsController(ModelsController &models, Dependencies dependencies, QObject *parent = nullptr);

    const QList<AgentInfo> &agents() const { return m_agentsModel.agents(); }
    void setAgents(const QList<AgentInfo> &agents) { m_agentsModel.setAgents(agents); }
    AgentListModel *agentsModel() { return &m_agentsModel; }

    // Reads OpenClaw's agents, their goals and publishes them; nothing while a refresh runs.
    Q_INVOKABLE void refreshAgents();
    // The setup panel for a new agent, after the LM Studio list has been refreshed.
    Q_INVOKABLE void beginNewAgentSetup();
    // The setup panel for the agent with this id, after the LM Studio list has been refreshed.
    Q_INVOKABLE void beginEditAgentSetup(const QString &agentID);
    void beginEditAgentSetup(const AgentInfo &agent);
    Q_INVOKABLE void cancelAgentSetup();
    Q_INVOKABLE void saveAgentSetup();
    // Keeps the setup's model among the choices of its mode.
    void reconcileAgentSetupModelForMode();
    // The models offered for a mode, in offer order, without repeats.
    QStringList agentModelChoices(AgentModelMode mode) const;
    Q_INVOKABLE QStringList agentModelChoices(int mode) const { return agentModelChoices(static_cast<AgentModelMode>(mode)); }
    // The deletion alert for the agent with this id; nothing for the default agent.
    Q_INVOKABLE void requestDeleteAgent(const QString &agentID);
    void requestDeleteAgent(const AgentInfo &agent);
    Q_INVOKABLE void deletePendingAgent();

    static AgentModelMode agentModelMode(const QString &modelID) { return AgentModels::modeForModel(modelID); }

    // The agent each scheduled job and each board card names, in their order (an absent one as an
    // empty text). Each assignment announces assignmentsChanged, even of the same list, as the
    // jobs or the board have changed.
    const QStringList &jobAgentIDs() const { return m_jobAgentIDs; }
    void setJobAgentIDs(const QStringList &agentIDs);
    const QStringList &cardAgentIDs() const { return m_cardAgentIDs; }
    void setCardAgentIDs(const QStringList &agentIDs);
    // See Dependencies::loadScheduledJobsOnce.
    void loadScheduledJobsOnce();

signals:
    void assignmentsChanged();
    // The models agentModelChoices offers may have changed: the model choice's lists or selections
    // or the agent being edited.
    void modelChoicesChanged();

private:
    QString suggestedNewAgentID() const;
    QString currentModelForAgentSetup() const;
    static QString defaultAgentWorkspace(const QString &agentID);
    void continueNewAgentSetup();
    void continueEditAgentSetup(const AgentInfo &agent);
    const AgentInfo *listedAgent(const QString &agentID) const;
    void appendAgentLog(const QString &line);

    ModelsController &m_models;
    const Dependencies m_dependencies;
    AgentListModel m_agentsModel;
    QStringList m_jobAgentIDs;
    QStringList m_cardAgentIDs;
};
