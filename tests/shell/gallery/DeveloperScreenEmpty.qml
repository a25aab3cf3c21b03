import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The developer screen with no project yet: the empty transcript and an empty project folder.
Rectangle {
    implicitWidth: 1360
    implicitHeight: 860
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showNoProject(InstallerViewModel)
        DeveloperStates.showFiles(InstallerViewModel, 0)
        InstallerViewModel.developer.developerProjectsPanelVisible = true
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
