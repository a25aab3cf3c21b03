import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// Source control of the project: the GitHub block, then the repository or a way to get one. Each
// showing of the panel reads the git state once.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace
    readonly property bool repository: InstallerViewModel.developer.developerGitStatus.isRepository

    color: UI.card
    Component.onCompleted: workspace.gitPanelShown()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        DeveloperPanelHeader {
            Layout.fillWidth: true
            title: "Source Control"
            subtitle: panel.workspace.gitSubtitle
            icon: "arrow.triangle.branch"
            actionTitle: InstallerViewModel.developer.developerGitIsRefreshing ? "Checking..." : "Refresh"
            onAction: InstallerViewModel.developer.refreshDeveloperGitStatus()
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                x: 12
                width: parent.width - 24
                spacing: 10

                DeveloperGitHubBlock {
                    workspace: panel.workspace
                }
                DeveloperInfoCard {
                    objectName: "noRepositoryCard"
                    visible: !panel.repository
                    title: "No repository"
                    detail: "Open a folder that contains a .git repository, or ask OpenClaw to initialize one and connect it to GitHub."
                    icon: "exclamationmark.triangle"
                }
                RowLayout {
                    visible: !panel.repository
                    spacing: 10
                    DeveloperToolbarButton {
                        objectName: "openAppFolderButton"
                        title: "Open app folder"
                        symbol: "folder"
                        onClicked: folderPanel.open()
                    }
                    DeveloperToolbarButton {
                        objectName: "askSetupButton"
                        title: "Ask setup"
                        symbol: "sparkles"
                        onClicked: panel.workspace.prepareRequest("gitSetup")
                    }
                }
                DeveloperRepositorySection {
                    objectName: "repositorySection"
                    Layout.fillWidth: true
                    visible: panel.repository
                    workspace: panel.workspace
                }
                Item {
                    implicitHeight: 12
                }
            }
        }
    }

    DeveloperFolderPanel {
        id: folderPanel

        workspace: panel.workspace
    }
}
