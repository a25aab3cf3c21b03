// Agents, included in the class body of InstallerViewModel. The agent list comes with the agents
// feature and its record.
QUILLMERE_FIELD(QString, agentsStatus, setAgentsStatus, nullptr) = QStringLiteral("Not loaded");
// The null last argument means no member runs on assignment; fields that store or derive something
// name one there, as cronCreateScheduleKind does.
QUILLMERE_FIELD(bool, agentsIsLoading, setAgentsIsLoading, nullptr) = false;
QUILLMERE_FIELD(QString, agentLogs, setAgentLogs, nullptr);
QUILLMERE_FIELD(bool, showAgentSetupPanel, setShowAgentSetupPanel, nullptr) = false;
QUILLMERE_FIELD(bool, showAgentDeleteConfirmation, setShowAgentDeleteConfirmation, nullptr) = false;
// The id and name are separate fields with no hook linking them, so set both for the same agent
// before showing the confirmation.
QUILLMERE_FIELD(QString, agentDeleteCandidateID, setAgentDeleteCandidateID, nullptr);
QUILLMERE_FIELD(QString, agentDeleteCandidateName, setAgentDeleteCandidateName, nullptr);
QUILLMERE_FIELD(bool, agentDeleteIsRunning, setAgentDeleteIsRunning, nullptr) = false;
// Kept apart from agentSetupID, so the id being edited survives changes to the id in the form.
QUILLMERE_FIELD(QString, agentSetupEditingID, setAgentSetupEditingID, nullptr);
QUILLMERE_FIELD(QString, agentSetupID, setAgentSetupID, nullptr);
QUILLMERE_FIELD(QString, agentSetupName, setAgentSetupName, nullptr);
QUILLMERE_FIELD(QString, agentSetupEmoji, setAgentSetupEmoji, nullptr);
QUILLMERE_FIELD(QString, agentSetupGoal, setAgentSetupGoal, nullptr);
QUILLMERE_FIELD(QString, agentSetupWorkspace, setAgentSetupWorkspace, nullptr);
QUILLMERE_FIELD(QString, agentSetupModel, setAgentSetupModel, nullptr);
// Starts at Cloud while agentSetupModel starts empty; assigning either leaves the other as it was.
QUILLMERE_FIELD(AgentModelMode, agentSetupMode, setAgentSetupMode, nullptr) = AgentModelMode::Cloud;
QUILLMERE_FIELD(QString, agentSetupStatus, setAgentSetupStatus, nullptr);
QUILLMERE_FIELD(bool, agentSetupIsRunning, setAgentSetupIsRunning, nullptr) = false;
