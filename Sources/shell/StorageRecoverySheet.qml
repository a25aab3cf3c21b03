import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quillmere.Shell

// The storage recovery sheet: free space against the repair estimate, the npm download cache with
// its one clean-up, the runtime backups (shown, never deleted) and the failure text. The rules
// live in the model; the sheet only lays them out. Each opening measures again and starts with the
// confirmation and the details closed; nothing is measured before the sheet is first shown.
//     StorageRecoverySheet { model: InstallerViewModel.storageRecoveryModel; diagnostic: …; onRetry: …; onDismiss: … }
Rectangle {
    id: sheet

    required property StorageRecoveryModel model
    property string diagnostic: ""
    property bool confirmCleanup: false
    property bool detailsOpen: false
    // False while busy: the presenter refuses the user's gestures that would close the sheet.
    readonly property bool dismissible: !model.busy

    signal retry()
    signal dismiss()

    implicitWidth: 620
    implicitHeight: 520
    color: UI.bg

    // Called by the presenter each time the sheet is shown.
    function presented() {
        confirmCleanup = false
        detailsOpen = false
        model.refresh()
    }

    component Amount: ColumnLayout {
        property alias title: titleText.text
        property alias amount: amountText.text
        spacing: 4
        Text { id: titleText; objectName: "amountTitle"; color: UI.muted; font.pixelSize: 13 }
        Text { id: amountText; color: UI.text; font.pixelSize: 20; font.weight: Font.DemiBold }
    }

    // The kit's buttons do not dim by themselves; a locked step must look locked.
    component SheetButton: SheetActionButton { opacity: enabled ? (down ? 0.86 : 1) : 0.45 }

    component Caption: Text {
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }


    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Icon { symbol: "externaldrive.badge.exclamationmark"; size: 20 }
            Text { text: "Storage Recovery"; color: UI.text; font.pixelSize: 20; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            CompactGhostButton {
                Layout.fillWidth: false
                symbol: "xmark"
                enabled: !sheet.model.busy
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: sheet.dismiss()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "storageScrollBar"
                policy: ScrollBar.AlwaysOn
            }

            // Clear of the scroll bar, which stands over the list's right edge, with a gap.
            ColumnLayout {
                id: body
                width: scroller.width - scrollBar.width - 8
                spacing: 16

                RowLayout {
                    visible: sheet.model.hasSnapshot
                    Layout.fillWidth: true
                    Amount { title: "Free space"; amount: sheet.model.availableText }
                    Item { Layout.fillWidth: true }
                    Amount { objectName: "repairEstimate"; title: "Repair space estimate"; amount: sheet.model.requiredText }
                }
                RowLayout {
                    visible: sheet.model.hasSnapshot
                    spacing: 6
                    Icon {
                        symbol: sheet.model.spaceCheckPassed ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                        color: sheet.model.spaceCheckPassed ? "#2e9d57" : "#e08a00"
                        size: 14
                    }
                    Text {
                        text: sheet.model.spaceCheckPassed ? "Space check passed" : "More disk space is needed"
                        textFormat: Text.PlainText
                        color: sheet.model.spaceCheckPassed ? "#2e9d57" : "#e08a00"
                        font.pixelSize: 13
                    }
                }
                Caption { visible: sheet.model.hasSnapshot; text: sheet.model.detail }
                Caption { visible: !sheet.model.hasSnapshot; text: sheet.model.metricsPlaceholder }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: UI.lineSoft }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        spacing: 4
                        Text { text: "npm download cache"; color: UI.text; font.pixelSize: 14; font.weight: Font.DemiBold }
                        Text { objectName: "cacheSize"; textFormat: Text.PlainText; text: sheet.model.cacheText; color: UI.muted; font.pixelSize: 13 }
                        Text { text: "~/.npm/_cacache"; color: UI.muted; font.pixelSize: 11; font.family: "monospace" }
                    }
                    Item { Layout.fillWidth: true }
                    SheetButton {
                        objectName: "clearCacheButton"
                        text: "Clear Cache"
                        symbol: "trash"
                        enabled: sheet.model.canClearCache
                        onClicked: sheet.confirmCleanup = true
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        spacing: 4
                        Text { text: "Existing recovery backups"; color: UI.text; font.pixelSize: 14; font.weight: Font.DemiBold }
                        Text { textFormat: Text.PlainText; text: sheet.model.backupText; color: UI.muted; font.pixelSize: 13 }
                        Text { text: "Kept unchanged. Review before deleting anything."; color: UI.muted; font.pixelSize: 11 }
                    }
                    Item { Layout.fillWidth: true }
                    SheetButton {
                        text: "Review Backups"
                        symbol: "folder"
                        enabled: !sheet.model.busy
                        onClicked: sheet.model.reviewBackups()
                    }
                }

                Caption { text: "Models, installed packages, projects, chats and credentials are not removed by cache cleanup." }

                TextEdit {
                    visible: sheet.model.status.length > 0
                    Layout.fillWidth: true
                    text: sheet.model.status
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: UI.text
                    font.pixelSize: 13
                }

                ColumnLayout {
                    visible: sheet.diagnostic.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    CompactGhostButton {
                        objectName: "technicalDetailsButton"
                        Layout.fillWidth: false
                        text: "Technical details"
                        symbol: sheet.detailsOpen ? "chevron.down" : "chevron.right"
                        onClicked: sheet.detailsOpen = !sheet.detailsOpen
                    }
                    TextEdit {
                        objectName: "technicalDetails"
                        visible: sheet.detailsOpen
                        Layout.fillWidth: true
                        text: sheet.diagnostic
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        color: UI.text
                        font.pixelSize: 11
                        font.family: "monospace"
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: UI.lineSoft }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SheetButton {
                objectName: "openSystemStorage"
                // Only macOS has a Storage settings pane to open.
                visible: ThisSystem.isMacOS
                text: "macOS Storage"
                symbol: "externaldrive"
                onClicked: sheet.model.openSystemStorage()
            }
            CompactGhostButton {
                Layout.fillWidth: false
                symbol: "arrow.clockwise"
                enabled: !sheet.model.busy
                ToolTip.visible: hovered
                ToolTip.text: "Check free space again"
                onClicked: sheet.model.refresh()
            }
            Item { Layout.fillWidth: true }
            WaitingIndicator { visible: sheet.model.busy; running: visible; implicitWidth: 20; implicitHeight: 20 }
            SheetButton {
                text: "Retry Repair"
                symbol: "wrench.and.screwdriver"
                primary: true
                enabled: sheet.model.canRetryRepair
                onClicked: sheet.retry()
            }
        }
    }

    // The clean-up confirmation: nothing is deleted until its own "Clear Cache" is chosen. An alert
    // of its own over the sheet: Escape cancels it and leaves the sheet open.
    AlertPopup {
        objectName: "cleanupAlert"
        wanted: sheet.confirmCleanup && sheet.visible
        onDismissed: sheet.confirmCleanup = false
        contentItem: RestoreConfirmationCard {
            objectName: "cleanupConfirmation"
            message: "Clear npm download cache?"
            informativeText: "Only ~/.npm/_cacache will be removed. npm may download packages again. Models, installed packages, chats, projects, credentials and backups will be kept. Repair does not restart automatically."
            confirmButton: "Clear Cache"
            cancelButton: "Cancel"
            onAnswered: confirmed => {
                sheet.confirmCleanup = false
                if (confirmed)
                    sheet.model.clearCache()
            }
        }
    }
}
