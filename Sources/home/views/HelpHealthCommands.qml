import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The health commands tab: the four commands, the recovery and support panel, and the diagnostics
// log, which takes the height that remains. Each button calls one action of Home's controller or of
// the core's recovery points.
ColumnLayout {
    id: commands

    required property HelpScreenModel help

    spacing: 10

    GridLayout {
        Layout.fillWidth: true
        columns: 4
        columnSpacing: 10
        rowSpacing: 10
        HelpCommandButton {
            objectName: "runHealthCheckButton"
            text: "Run Health Check"
            symbol: "stethoscope"
            primary: true
            onClicked: InstallerViewModel.home.runHealthCheck()
        }
        HelpCommandButton {
            objectName: "quickRepairButton"
            text: "Quick Repair"
            symbol: "wrench.and.screwdriver.fill"
            onClicked: InstallerViewModel.home.runQuickRepair()
        }
        HelpCommandButton {
            objectName: "backupConfigButton"
            text: "Backup Config"
            symbol: "externaldrive.fill"
            onClicked: InstallerViewModel.core.recovery.createRecoveryPoint("Manual backup")
        }
        HelpCommandButton {
            objectName: "copyReportButton"
            text: "Copy Report"
            symbol: "doc.on.doc.fill"
            onClicked: InstallerViewModel.home.copyHealthReport()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: panel.implicitHeight + 24
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ColumnLayout {
            id: panel
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    symbol: "arrow.counterclockwise.circle.fill"
                    color: UI.accent
                    size: 14
                }
                Text {
                    text: "Recovery and support"
                    color: UI.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "recoveryStatus"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: InstallerViewModel.core.recovery.recoveryStatus
                    color: UI.muted
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 10
                rowSpacing: 10
                HelpCommandButton {
                    objectName: "createSnapshotButton"
                    text: "Create Config Snapshot"
                    symbol: "externaldrive.badge.plus"
                    onClicked: InstallerViewModel.core.recovery.createRecoveryPoint("Manual config snapshot")
                }
                HelpCommandButton {
                    objectName: "restoreLatestButton"
                    text: "Restore Latest Config"
                    symbol: "arrow.counterclockwise"
                    onClicked: InstallerViewModel.core.recovery.restoreLatestRecoveryPoint()
                }
                HelpCommandButton {
                    objectName: "exportSupportReportButton"
                    text: "Export Support Report"
                    symbol: "doc.text.magnifyingglass"
                    primary: true
                    onClicked: InstallerViewModel.home.exportSupportReport()
                }
                HelpCommandButton {
                    objectName: "openRecoveryFolderButton"
                    text: "Open Recovery Folder"
                    symbol: "folder"
                    onClicked: InstallerViewModel.core.recovery.openRecoveryFolder()
                }
                HelpCommandButton {
                    objectName: "storageRecoveryButton"
                    text: "Storage Recovery"
                    symbol: "externaldrive"
                    onClicked: InstallerViewModel.core.recovery.showStorageRecovery = true
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: "Config snapshots stay private on " + ThisSystem.machine + ". A full verified OpenClaw state backup is reserved for the one-time pre-8.1 migration, schema mismatch, legacy approvals, or invalid-configuration recovery; routine OpenClaw 2.0 updates use the small config snapshot and native rollback safeguards. Support reports redact tokens and credentials before export."
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
    Text {
        text: "Diagnostics log"
        color: UI.muted
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 80
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ScrollView {
            id: logScroll
            anchors.fill: parent
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            contentWidth: availableWidth
            Text {
                objectName: "diagnosticsLog"
                width: logScroll.availableWidth
                padding: 12
                text: commands.help.logText
                color: UI.text
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
