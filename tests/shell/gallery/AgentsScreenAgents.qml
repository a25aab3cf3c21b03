import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Agents screen with a default agent, an agent routed with jobs and a card, and an isolated agent without an emoji.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showAgents(InstallerViewModel)
        InstallerViewModel.agents.agentLogs = "Running agent inventory...\nAgent inventory refreshed."
    }

    AgentsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
