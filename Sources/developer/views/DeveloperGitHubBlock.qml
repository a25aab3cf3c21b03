import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// GitHub through the gh tool: sign in, the account's repositories, clone one, or publish the
// project as a new one. Failures show in red in the status line.
Rectangle {
    id: block

    required property DeveloperScreenModel workspace

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    component GitField: TextField {
        Layout.fillWidth: true
        font.pixelSize: 12
        color: UI.text
        placeholderTextColor: UI.muted
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        selectByMouse: true
        background: Rectangle {
            radius: 9
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
        }
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 9

        Text {
            text: "Connect GitHub"
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        RowLayout {
            spacing: 8
            DeveloperToolbarButton {
                objectName: "connectGitHubButton"
                title: "Connect GitHub"
                symbol: "person.crop.circle.badge.checkmark"
                primary: true
                onClicked: InstallerViewModel.developer.developerConnectGitHub()
            }
            DeveloperToolbarButton {
                objectName: "loadReposButton"
                title: InstallerViewModel.developer.developerGitHubRepoListLoading ? "Loading..." : "Load repos"
                symbol: "tray.full"
                enabled: !InstallerViewModel.developer.developerGitHubRepoListLoading
                onClicked: InstallerViewModel.developer.refreshDeveloperGitHubRepos()
            }
        }
        Text {
            objectName: "repoListStatus"
            Layout.fillWidth: true
            visible: text !== ""
            text: InstallerViewModel.developer.developerGitHubRepoListStatus
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        CompactChatButton {
            id: chooseRepository

            objectName: "chooseRepositoryButton"
            Layout.fillWidth: true
            visible: InstallerViewModel.developer.developerGitHubRepos.length > 0
            text: "Choose repository"
            symbol: "book.closed"
            onClicked: repositoryMenu.popup()

            ChatMenu {
                id: repositoryMenu

                Repeater {
                    model: InstallerViewModel.developer.developerGitHubRepos
                    MenuItem {
                        required property string modelData
                        text: modelData
                        onTriggered: {
                            InstallerViewModel.developer.developerGitRepoInput = modelData
                            InstallerViewModel.developer.developerCloneGitHubRepo()
                        }
                    }
                }
            }
        }
        RowLayout {
            spacing: 8
            GitField {
                objectName: "cloneField"
                placeholderText: "owner/repo or GitHub URL"
                text: InstallerViewModel.developer.developerGitRepoInput
                onTextEdited: InstallerViewModel.developer.developerGitRepoInput = text
                onAccepted: InstallerViewModel.developer.developerCloneGitHubRepo()
            }
            DeveloperToolbarButton {
                objectName: "cloneButton"
                title: "Clone"
                symbol: "square.and.arrow.down"
                primary: true
                enabled: block.workspace.cloneEnabled
                onClicked: InstallerViewModel.developer.developerCloneGitHubRepo()
            }
        }
        RowLayout {
            spacing: 8
            GitField {
                objectName: "newRepoField"
                placeholderText: "new repo name"
                text: InstallerViewModel.developer.developerGitNewRepoName
                onTextEdited: InstallerViewModel.developer.developerGitNewRepoName = text
                onAccepted: InstallerViewModel.developer.developerCreateGitHubRepo()
            }
            DeveloperToolbarButton {
                objectName: "createRepoButton"
                title: "Create repo"
                symbol: "plus.square"
                enabled: !InstallerViewModel.developer.developerGitActionRunning
                onClicked: InstallerViewModel.developer.developerCreateGitHubRepo()
            }
        }
        Text {
            objectName: "gitActionStatus"
            Layout.fillWidth: true
            visible: text !== ""
            text: InstallerViewModel.developer.developerGitActionStatus
            textFormat: Text.PlainText
            color: DeveloperScreenRules.actionStatusFailed(text) ? UI.red : UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
