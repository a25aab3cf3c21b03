import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The Files panel over a folder of 150 files: the first 120 entries of its walk, folders first.
Rectangle {
    implicitWidth: 620
    implicitHeight: 700
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showFiles(InstallerViewModel, 150)
        panel.active = true
    }

    Loader {
        id: panel

        anchors.fill: parent
        anchors.margins: 16
        active: false
        sourceComponent: DeveloperFilesPanel {
            workspace: DeveloperScreenModel {
                state: InstallerViewModel.developer
                chat: InstallerViewModel.chat
                models: InstallerViewModel.models
                localModels: InstallerViewModel.localModels
            }
        }
    }
}
