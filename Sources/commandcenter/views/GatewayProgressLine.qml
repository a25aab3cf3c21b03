import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// Where the latest gateway action stands, under the button that asked for it: a turning wheel and
// its step while it runs, then its outcome in its colour, a failure with the lines that say why.
// Shown only for the `actions` placed beside it ("start", "restart", "stop", "install").
ColumnLayout {
    id: line

    property var progress
    property var actions: []

    visible: (line.progress?.isShown ?? false) && line.actions.indexOf(line.progress.action) >= 0
    Layout.fillWidth: true
    spacing: 2
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        WaitingIndicator {
            visible: line.progress?.running ?? false
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        Text {
            objectName: line.objectName + "Message"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: line.progress?.message ?? ""
            color: line.progress?.colorName ? UI[line.progress.colorName] : UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }
    Text {
        objectName: line.objectName + "Reason"
        visible: text !== ""
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: line.progress?.reason ?? ""
        color: UI.muted
        font.family: "monospace"
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
