import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The setup panel editing an agent while its save runs, its goal four lines long.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1180
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showAgents(InstallerViewModel)
        InstallerViewModel.localModels.localLMStudioModels = ["google/gemma-4-e2b"]
        InstallerViewModel.agents.agentSetupIsRunning = false
        InstallerViewModel.agents.agentSetupName = ""
        InstallerViewModel.agents.agentSetupGoal = ""
        InstallerViewModel.agents.agentSetupWorkspace = ""
        InstallerViewModel.agents.agentSetupStatus = ""
        InstallerViewModel.agents.agentSetupEditingID = "support"
        InstallerViewModel.agents.agentSetupID = "support"
        InstallerViewModel.agents.agentSetupName = "Support agent"
        InstallerViewModel.agents.agentSetupEmoji = "💬"
        InstallerViewModel.agents.agentSetupGoal = "Answer customer tickets from the shop's Telegram channel.\nKeep answers short.\nHand refunds to a person.\nNever promise delivery dates.\nSign as the shop."
        InstallerViewModel.agents.agentSetupWorkspace = "~/.openclaw/workspaces/support"
        InstallerViewModel.agents.agentSetupMode = 0
        InstallerViewModel.agents.agentSetupModel = "lmstudio/google/gemma-4-e2b"
        InstallerViewModel.agents.agentSetupIsRunning = true
        InstallerViewModel.agents.agentSetupStatus = "Saving agent support..."
        InstallerViewModel.agents.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
