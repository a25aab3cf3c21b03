import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The setup panel after a failed create, the status in red; an emoji that is not offered selects none.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1180
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showAgents(InstallerViewModel)
        InstallerViewModel.agentSetupIsRunning = false
        InstallerViewModel.agentSetupName = ""
        InstallerViewModel.agentSetupGoal = ""
        InstallerViewModel.agentSetupWorkspace = ""
        InstallerViewModel.agentSetupStatus = ""
        InstallerViewModel.agentSetupEditingID = ""
        InstallerViewModel.agentSetupID = "research"
        InstallerViewModel.agentSetupEmoji = "🦊"
        InstallerViewModel.agentSetupMode = 1
        InstallerViewModel.agentSetupModel = "openrouter/qwen/qwen3.8-flash"
        InstallerViewModel.agentSetupStatus = "Failed to create agent research: exit 1"
        InstallerViewModel.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
