import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Agents screen before its first load.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 620
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showNoAgents(InstallerViewModel)
        InstallerViewModel.agents.agentsStatus = "Not loaded"
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
