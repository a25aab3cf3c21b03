import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The options screen's eight checks of this Mac for the chosen backend, how many of them block
// the run, and the ways to re-check and to fix the first blocking one.
ColumnLayout {
    id: panel

    required property InstallScreensModel screen
    readonly property bool ready: screen.blockingCount === 0

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Icon {
            symbol: panel.ready ? "checkmark.seal.fill" : "exclamationmark.triangle.fill"
            color: panel.ready ? UI.green : UI.orange
            size: 14
        }
        Text {
            text: "Preflight"
            color: panel.ready ? UI.green : UI.orange
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "preflightHeadline"
            textFormat: Text.PlainText
            text: panel.screen.preflightHeadline
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    GridLayout {
        Layout.fillWidth: true
        columns: 2
        rowSpacing: 8
        columnSpacing: 8
        Repeater {
            model: panel.screen.preflightChecks
            delegate: Rectangle {
                id: cell
                required property var modelData
                objectName: "preflight:" + modelData.title
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: cellRow.implicitHeight + 18
                radius: 8
                color: UI.cardSoft
                RowLayout {
                    id: cellRow
                    anchors.fill: parent
                    anchors.margins: 9
                    spacing: 8
                    Icon {
                        symbol: cell.modelData.passes ? "checkmark.circle.fill" : "circle.dashed"
                        color: cell.modelData.passes ? UI.green : UI.muted
                        size: 14
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            textFormat: Text.PlainText
                            text: cell.modelData.title
                            color: UI.text
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "detail"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: cell.modelData.detail
                            color: UI.muted
                            font.pixelSize: 10
                            elide: Text.ElideMiddle
                        }
                    }
                }
            }
        }
    }
    // What the user's own Node install (by "Fix first issue" or the start-up alert) last said.
    Text {
        objectName: "preflightNodeInstall"
        Layout.fillWidth: true
        visible: panel.screen.nodeInstallOffered && text !== ""
        textFormat: Text.PlainText
        text: InstallerViewModel.install.nodeInstallMessage
        color: InstallerViewModel.install.nodeInstallRunning ? UI.muted : InstallerViewModel.updates.nodeUpToDate ? UI.green : UI.orange
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }
    RowLayout {
        spacing: 8
        CTAButton {
            objectName: "refreshChecks"
            text: "Refresh checks"
            onClicked: InstallerViewModel.install.refreshVersions()
        }
        CTAButton {
            objectName: "fixFirstIssue"
            visible: !panel.ready
            text: "Fix first issue"
            primary: true
            enabled: !InstallerViewModel.install.nodeInstallRunning
            onClicked: panel.screen.fixFirstIssue()
        }
    }
}
