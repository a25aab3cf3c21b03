import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Agents screen during its first load, the activity showing the start line.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 620
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.agents.agentsIsLoading = true
        InstallerViewModel.agents.agentsStatus = "Checking agents..."
        InstallerViewModel.agents.agentLogs = "Running agent inventory..."
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
