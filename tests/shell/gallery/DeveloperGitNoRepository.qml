import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The Git panel on a plain folder, with a failed GitHub action in red.
Rectangle {
    implicitWidth: 620
    implicitHeight: 620
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showGit(InstallerViewModel, -1)
        panel.active = true
    }

    Loader {
        id: panel

        anchors.fill: parent
        anchors.margins: 16
        active: false
        sourceComponent: DeveloperGitHubPanel {
            workspace: DeveloperScreenModel {
                state: InstallerViewModel.developer
                chat: InstallerViewModel.chat
                models: InstallerViewModel.models
                localModels: InstallerViewModel.localModels
            }
        }
    }
}
