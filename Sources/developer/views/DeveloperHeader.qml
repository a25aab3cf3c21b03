import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// The screen's title, the current project, the project menu and the preview's Run/Stop button.
RowLayout {
    id: header

    required property DeveloperScreenModel workspace

    spacing: 12

    Icon {
        symbol: "curlybraces.square.fill"
        color: UI.accent
        size: 24
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Text {
            objectName: "screenTitle"
            text: "Developer"
            color: UI.text
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "Describe the change, inspect the workspace, review source control, and preview the result."
            color: UI.muted
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
    DeveloperActiveProjectPill {
        workspace: header.workspace
    }
    CompactChatButton {
        id: projectMenuButton

        objectName: "projectMenuButton"
        text: "Workspace"
        symbol: "folder.badge.gearshape"
        onClicked: projectMenu.popup(projectMenuButton, 0, projectMenuButton.height)

        ChatMenu {
            id: projectMenu

            objectName: "developerProjectMenu"
            MenuItem {
                objectName: "toggleProjectsItem"
                text: InstallerViewModel.developer.developerProjectsPanelVisible ? "Hide projects" : "Show projects"
                onTriggered: header.workspace.toggleProjectsPanel()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "newProjectItem"
                text: "New project"
                onTriggered: InstallerViewModel.developer.developerNewApp()
            }
            MenuItem {
                objectName: "openProjectItem"
                text: "Open project"
                onTriggered: folderPanel.open()
            }
            MenuItem {
                objectName: "syncProjectItem"
                text: "Sync project folder"
                onTriggered: InstallerViewModel.developer.syncDeveloperProjectFolder(true)
            }
        }
    }
    DeveloperToolbarButton {
        objectName: "previewButton"
        primary: true
        title: header.workspace.previewRunning ? "Stop preview" : "Run preview"
        symbol: header.workspace.previewRunning ? "stop.fill" : "play.fill"
        onClicked: header.workspace.runOrStopPreview()
    }

    DeveloperFolderPanel {
        id: folderPanel

        workspace: header.workspace
    }
}
