import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The project's repository: branch, status and sync, remote, last commit, the first changed files
// and the actions on it.
ColumnLayout {
    id: section

    required property DeveloperScreenModel workspace
    readonly property var git: InstallerViewModel.developer.developerGitStatus

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        DeveloperMetricCard {
            objectName: "branchMetric"
            title: "Branch"
            value: section.git.branch
            icon: "arrow.triangle.branch"
            tint: UI.accent
        }
        DeveloperMetricCard {
            objectName: "statusMetric"
            title: "Status"
            value: section.git.message
            icon: section.workspace.workingTreeClean ? "checkmark.circle.fill" : "circle.dashed"
            tint: section.workspace.workingTreeClean ? UI.green : UI.orange
        }
        DeveloperMetricCard {
            objectName: "syncMetric"
            title: "Sync"
            value: section.workspace.syncText
            icon: "arrow.up.arrow.down"
            tint: UI.muted
        }
    }
    DeveloperInfoCard {
        objectName: "remoteCard"
        title: "Remote"
        detail: section.git.remoteURL !== "" ? section.git.remoteURL : "No origin remote configured"
        icon: "link"
    }
    DeveloperInfoCard {
        title: "Last commit"
        detail: section.git.lastCommit !== "" ? section.git.lastCommit : "No commit found"
        icon: "clock"
    }
    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Changed files"
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "changedCount"
            textFormat: Text.PlainText
            text: changes.total
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    DeveloperEmptyPanel {
        visible: changes.total === 0
        message: "Working tree is clean."
    }
    RepeatedRows {
        spacing: 10
        Repeater {
            objectName: "changedFiles"
            model: DeveloperChangedFilesModel {
                id: changes

                state: InstallerViewModel.developer
            }
            delegate: Rectangle {
                required property string entry

                width: parent ? parent.width : 0
                Layout.fillWidth: true
                implicitHeight: entryText.implicitHeight + 18
                radius: 9
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                Text {
                    id: entryText

                    anchors.fill: parent
                    anchors.margins: 9
                    text: parent.entry
                    textFormat: Text.PlainText
                    color: UI.text
                    font.family: "monospace"
                    font.pixelSize: 11
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
        }
    }
    RowLayout {
        spacing: 10
        DeveloperToolbarButton {
            objectName: "openGitHubButton"
            title: "Open GitHub"
            symbol: "arrow.up.right.square"
            enabled: section.git.githubURL !== ""
            onClicked: section.workspace.openGitHub()
        }
        DeveloperToolbarButton {
            objectName: "copyStatusButton"
            title: "Copy status"
            symbol: "doc.on.doc"
            onClicked: section.workspace.copyGitStatus()
        }
        DeveloperToolbarButton {
            objectName: "reviewChangesButton"
            title: "Review changes"
            symbol: "checklist"
            primary: true
            onClicked: section.workspace.reviewChanges()
        }
    }
}
