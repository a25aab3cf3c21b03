import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The developer screen: the header with the project and the preview's button, four workspace
// facts, then the projects column (while shown), the request chat and the side column. Each
// showing prepares the workspace once.
Rectangle {
    id: center

    property DeveloperScreenModel workspace: DeveloperScreenModel {
        state: InstallerViewModel.developer
        chat: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
    }

    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft
    Component.onCompleted: workspace.screenShown()

    // The card's shadow, as every screen's card has one: black at 0.06, 2 down, beneath the card.
    Rectangle {
        objectName: "developerCardShadow"
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.06
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        DeveloperHeader {
            Layout.fillWidth: true
            workspace: center.workspace
        }
        DeveloperStatusBar {
            Layout.fillWidth: true
            workspace: center.workspace
        }
        RowLayout {
            objectName: "developerBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            Loader {
                objectName: "developerProjectsColumn"
                Layout.preferredWidth: 230
                Layout.minimumWidth: 230
                Layout.maximumWidth: 230
                Layout.fillHeight: true
                active: InstallerViewModel.developer.developerProjectsPanelVisible
                visible: active
                sourceComponent: DeveloperProjectsPanel {
                    workspace: center.workspace
                }
            }
            DeveloperChatPanel {
                objectName: "developerChatPanel"
                Layout.minimumWidth: 360
                Layout.preferredWidth: 430
                Layout.maximumWidth: 500
                Layout.fillWidth: true
                Layout.fillHeight: true
                workspace: center.workspace
            }
            Rectangle {
                objectName: "developerSideColumn"
                // Without a width of its own the request column would take all the room it may
                // have first and leave the preview a sliver at the window's smallest size.
                Layout.minimumWidth: 130
                Layout.preferredWidth: 350
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 16
                color: UI.card
                clip: true

                DeveloperPreviewPanel {
                    anchors.fill: parent
                    workspace: center.workspace
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: "transparent"
                    border.width: 1
                    border.color: UI.lineSoft
                }
            }
        }
    }
}
