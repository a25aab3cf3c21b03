import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// "Delete this agent?" for the routed agent, as the window shows it.
Rectangle {
    implicitWidth: 520
    implicitHeight: 240
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showAgents(InstallerViewModel)
        InstallerViewModel.agents.requestDeleteAgent("support")
    }

    AgentDeleteAlert {
        anchors.centerIn: parent
        width: 420
    }
}
