import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The Git panel on a repository with 20 changed files: 16 listed, the count says 20.
Rectangle {
    implicitWidth: 620
    implicitHeight: 1080
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showGit(InstallerViewModel, 20)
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
