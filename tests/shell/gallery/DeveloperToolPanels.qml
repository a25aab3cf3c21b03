import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The three tool panels side by side: Database, Deploy and Logs.
Rectangle {
    implicitWidth: 1500
    implicitHeight: 620
    color: UI.bg2

    readonly property DeveloperScreenModel workspace: DeveloperScreenModel {
        state: InstallerViewModel.developer
        chat: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
    }

    Component.onCompleted: {
        DeveloperStates.showNoProject(InstallerViewModel)
        DeveloperStates.showProjects(InstallerViewModel)
        InstallerViewModel.developer.developerPreviewStatus = "Preview stopped"
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        DeveloperDatabasePanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            workspace: parent.parent.workspace
        }
        DeveloperDeployPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            workspace: parent.parent.workspace
        }
        DeveloperLogsPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            workspace: parent.parent.workspace
        }
    }
}
