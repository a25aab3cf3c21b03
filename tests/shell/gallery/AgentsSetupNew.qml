import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The setup panel for a new agent above the list.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1180
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showAgents(InstallerViewModel)
        InstallerViewModel.localModels.localLMStudioModels = ["google/gemma-4-e2b", "qwen/qwen3-8b"]
        InstallerViewModel.agents.agentSetupIsRunning = false
        InstallerViewModel.agents.agentSetupName = ""
        InstallerViewModel.agents.agentSetupGoal = ""
        InstallerViewModel.agents.agentSetupWorkspace = ""
        InstallerViewModel.agents.agentSetupStatus = ""
        InstallerViewModel.agents.agentSetupEditingID = ""
        InstallerViewModel.agents.agentSetupID = "agent-2"
        InstallerViewModel.agents.agentSetupEmoji = "⚡"
        InstallerViewModel.agents.agentSetupWorkspace = "~/.openclaw/workspaces/agent-2"
        InstallerViewModel.agents.agentSetupMode = 0
        InstallerViewModel.agents.agentSetupModel = ""
        InstallerViewModel.agents.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
