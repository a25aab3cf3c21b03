import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The project's files and folders, the first 120 of its walk, each to open or reveal. The folder is
// read on a worker while the panel shows.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace

    color: UI.card

    DeveloperFilesModel {
        id: files

        state: InstallerViewModel.developer
        chat: InstallerViewModel.chat
        active: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        DeveloperPanelHeader {
            Layout.fillWidth: true
            title: "Files"
            subtitle: InstallerViewModel.developer.developerProjectPath
            icon: "doc.text"
            actionTitle: "Change folder"
            onAction: folderPanel.open()
        }
        DeveloperEmptyPanel {
            objectName: "noFiles"
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            visible: files.count === 0 && !files.loading
            message: "No files found in this project folder."
        }
        ListView {
            id: list

            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            leftMargin: 12
            rightMargin: 12
            bottomMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            model: files
            delegate: DeveloperFileRow {
                width: list.width - 24
                workspace: panel.workspace
            }
        }
    }

    DeveloperFolderPanel {
        id: folderPanel

        workspace: panel.workspace
    }
}
