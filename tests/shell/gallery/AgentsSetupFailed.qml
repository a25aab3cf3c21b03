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
        InstallerViewModel.agents.agentSetupIsRunning = false
        InstallerViewModel.agents.agentSetupName = ""
        InstallerViewModel.agents.agentSetupGoal = ""
        InstallerViewModel.agents.agentSetupWorkspace = ""
        InstallerViewModel.agents.agentSetupStatus = ""
        InstallerViewModel.agents.agentSetupEditingID = ""
        InstallerViewModel.agents.agentSetupID = "research"
        InstallerViewModel.agents.agentSetupEmoji = "🦊"
        InstallerViewModel.agents.agentSetupMode = 1
        InstallerViewModel.agents.agentSetupModel = "openrouter/qwen/qwen3.8-flash"
        InstallerViewModel.agents.agentSetupStatus = "Failed to create agent research: exit 1"
        InstallerViewModel.agents.showAgentSetupPanel = true
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
