import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quillmere.Shell

// The plugin permission sheet: the review runs in a terminal, in OpenClaw's own prompt; the second
// step unlocks only once the review's status file shows this review's success receipt. The sheet
// never accepts a capability itself. Closing it stops the watch; a review open in the terminal
// goes on by itself.
//     PluginRecoverySheet { model: InstallerViewModel.pluginRecoveryModel; diagnostic: …; onFinish: …; onDismiss: … }
Rectangle {
    id: sheet

    required property PluginRecoveryModel model
    property string diagnostic: ""
    // False while preparing: the presenter refuses the gestures that would close the sheet.
    readonly property bool dismissible: !model.busy

    signal finish()
    signal dismiss()

    implicitWidth: 700
    implicitHeight: 560
    color: UI.bg

    Component.onDestruction: model.close()

    // The kit's buttons do not dim by themselves; a locked step must look locked.
    component SheetButton: SheetActionButton { opacity: enabled ? (down ? 0.86 : 1) : 0.45 }

    component Body: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: UI.text
        font.pixelSize: 13
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Icon { symbol: "hand.raised.fill"; size: 20 }
            Text { text: "Plugin Permissions"; color: UI.text; font.pixelSize: 20; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            CompactGhostButton {
                Layout.fillWidth: false
                symbol: "xmark"
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: sheet.dismiss()
            }
        }

        RowLayout {
            spacing: 6
            Icon { color: "#2e9d57"; size: 14; symbol: "checkmark.circle.fill" }
            Text { text: "OpenClaw core installed"; color: "#2e9d57"; font.pixelSize: 13 }
        }

        Body { text: "One or more plugins need approval for new capabilities. No additional permissions have been granted." }
        Body {
            color: UI.muted
            objectName: "pluginReviewGuide"
            text: sheet.model.guide
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            TextArea {
                text: sheet.diagnostic
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                color: UI.text
                font.pixelSize: 11
                font.family: "monospace"
                background: null
            }
        }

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

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: UI.lineSoft }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SheetButton {
                objectName: "reviewButton"
                text: sheet.model.reviewButtonTitle
                symbol: "terminal"
                enabled: sheet.model.canReview
                onClicked: sheet.model.review()
            }
            Item { Layout.fillWidth: true }
            WaitingIndicator { visible: sheet.model.showsProgress; running: visible; implicitWidth: 20; implicitHeight: 20 }
            SheetButton {
                text: "2. Finish Gateway Repair"
                symbol: "wrench.and.screwdriver"
                primary: true
                enabled: sheet.model.canFinish
                onClicked: sheet.finish()
            }
        }
    }
}
