import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The projects column hidden while a request runs: Stop, and the live steps under the transcript.
Rectangle {
    implicitWidth: 1360
    implicitHeight: 860
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showNoProject(InstallerViewModel)
        DeveloperStates.showProjects(InstallerViewModel)
        DeveloperStates.showRequest(InstallerViewModel)
        InstallerViewModel.developer.developerProjectsPanelVisible = false
        InstallerViewModel.chat.chatIsSending = true
        InstallerViewModel.chat.chatStatus = "Thinking..."
        DeveloperStates.showActivity(InstallerViewModel, 4, 75)
        InstallerViewModel.developer.developerActiveTab = "logs"
        screen.active = true
    }

    Loader {
        id: screen

        anchors.fill: parent
        anchors.margins: 16
        active: false
        sourceComponent: DeveloperCenter {}
    }
}
