import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// The side column: the tabs, the Tools menu and the current view's own controls over the view.
ColumnLayout {
    id: column

    required property DeveloperScreenModel workspace

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: strip.implicitHeight + 20
        // Rounded at the top like the column's card (a clip in Qt Quick is square), square below.
        radius: 16
        color: UI.cardSoft

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        RowLayout {
            id: strip

            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            DeveloperTab {
                objectName: "previewTab"
                title: "Preview"
                symbol: "eye.fill"
                tabID: "preview"
            }
            DeveloperTab {
                objectName: "filesTab"
                title: "Files"
                symbol: "doc.text"
                tabID: "files"
            }
            DeveloperTab {
                objectName: "gitTab"
                title: "Git"
                symbol: "arrow.triangle.branch"
                tabID: "github"
            }
            AbstractButton {
                id: tools

                objectName: "toolsMenuButton"
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                font.pixelSize: 12
                font.weight: Font.DemiBold
                Accessible.name: "Tools"
                onClicked: toolsMenu.popup(tools, 0, tools.height)
                background: Rectangle {
                    radius: 8
                    color: column.workspace.secondaryTabActive ? UI.card : "transparent"
                }
                contentItem: ButtonLabel {
                    text: "Tools"
                    symbol: "ellipsis.circle"
                    font: tools.font
                    color: column.workspace.secondaryTabActive ? UI.accent : UI.text
                    singleLine: true
                }

                ChatMenu {
                    id: toolsMenu

                    MenuItem {
                        objectName: "toolsDatabase"
                        text: "Database"
                        onTriggered: column.workspace.selectTab("database")
                    }
                    MenuItem {
                        objectName: "toolsDeploy"
                        text: "Deploy"
                        onTriggered: column.workspace.selectTab("deploy")
                    }
                    MenuItem {
                        objectName: "toolsLogs"
                        text: "Logs"
                        onTriggered: column.workspace.selectTab("logs")
                    }
                }
                FocusRing {
                    shown: tools.visualFocus
                    shapeRadius: 8
                }
            }
            Item {
                Layout.fillWidth: true
            }
            DeveloperIconButton {
                objectName: "refreshPreviewButton"
                visible: column.workspace.trailingControls === "preview"
                symbol: "arrow.clockwise"
                tooltip: "Refresh preview"
                onClicked: column.workspace.refreshPreview()
            }
            DeveloperIconButton {
                id: previewActions

                objectName: "previewActionsButton"
                visible: column.workspace.trailingControls === "preview"
                symbol: "square.and.arrow.up"
                tooltip: "Preview actions"
                onClicked: previewActionsMenu.popup(previewActions, 0, previewActions.height)

                ChatMenu {
                    id: previewActionsMenu

                    MenuItem {
                        objectName: "copyPreviewURL"
                        text: "Copy preview URL"
                        onTriggered: InstallerViewModel.developer.developerCopyPreviewURL()
                    }
                    MenuItem {
                        objectName: "openPreviewInBrowser"
                        text: "Open in browser"
                        onTriggered: InstallerViewModel.developer.developerOpenExternalPreview()
                    }
                }
            }
            DeveloperIconButton {
                objectName: "refreshSourceControlButton"
                visible: column.workspace.trailingControls === "github"
                symbol: "arrow.clockwise"
                tooltip: "Refresh source control"
                onClicked: InstallerViewModel.developer.refreshDeveloperGitStatus()
            }
        }
    }
    DeveloperTabContent {
        objectName: "developerTabContent"
        Layout.fillWidth: true
        Layout.fillHeight: true
        workspace: column.workspace
    }
}
