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
        InstallerViewModel.localLMStudioModels = ["google/gemma-4-e2b", "qwen/qwen3-8b"]
        InstallerViewModel.agentSetupIsRunning = false
        InstallerViewModel.agentSetupName = ""
        InstallerViewModel.agentSetupGoal = ""
        InstallerViewModel.agentSetupWorkspace = ""
        InstallerViewModel.agentSetupStatus = ""
        InstallerViewModel.agentSetupEditingID = ""
        InstallerViewModel.agentSetupID = "agent-2"
        InstallerViewModel.agentSetupEmoji = "⚡"
        InstallerViewModel.agentSetupWorkspace = "~/.openclaw/workspaces/agent-2"
        InstallerViewModel.agentSetupMode = 0
        InstallerViewModel.agentSetupModel = ""
        InstallerViewModel.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
