import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// Several projects (the current one filled, one being renamed, a deleted folder left out) beside
// a transcript of a request with an image, a reply, a quick edit and a timed-out request.
Rectangle {
    implicitWidth: 1360
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showNoProject(InstallerViewModel)
        DeveloperStates.showProjects(InstallerViewModel)
        DeveloperStates.showTranscript(InstallerViewModel)
        DeveloperStates.showGit(InstallerViewModel, 3)
        InstallerViewModel.developer.developerActiveTab = "preview"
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
