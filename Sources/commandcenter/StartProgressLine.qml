import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// Where the latest gateway start stands, under the Start that asked for it: a turning wheel and its
// step while it runs, then its outcome in its colour, a failure with the lines that say why.
ColumnLayout {
    id: line

    property var progress

    objectName: "startProgress"
    visible: line.progress?.isShown ?? false
    Layout.fillWidth: true
    spacing: 2
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        BusyIndicator {
            visible: line.progress?.running ?? false
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        Text {
            objectName: "startProgressMessage"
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
        objectName: "startProgressReason"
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
