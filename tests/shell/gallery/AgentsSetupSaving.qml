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
        InstallerViewModel.localLMStudioModels = ["google/gemma-4-e2b"]
        InstallerViewModel.agentSetupIsRunning = false
        InstallerViewModel.agentSetupName = ""
        InstallerViewModel.agentSetupGoal = ""
        InstallerViewModel.agentSetupWorkspace = ""
        InstallerViewModel.agentSetupStatus = ""
        InstallerViewModel.agentSetupEditingID = "support"
        InstallerViewModel.agentSetupID = "support"
        InstallerViewModel.agentSetupName = "Support agent"
        InstallerViewModel.agentSetupEmoji = "💬"
        InstallerViewModel.agentSetupGoal = "Answer customer tickets from the shop's Telegram channel.\nKeep answers short.\nHand refunds to a person.\nNever promise delivery dates.\nSign as the shop."
        InstallerViewModel.agentSetupWorkspace = "~/.openclaw/workspaces/support"
        InstallerViewModel.agentSetupMode = 0
        InstallerViewModel.agentSetupModel = "lmstudio/google/gemma-4-e2b"
        InstallerViewModel.agentSetupIsRunning = true
        InstallerViewModel.agentSetupStatus = "Saving agent support..."
        InstallerViewModel.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
