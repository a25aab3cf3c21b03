import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A title on the left and its value, monospaced, on the right.
RowLayout {
    id: line

    property string title
    property string value

    Layout.fillWidth: true
    Text {
        textFormat: Text.PlainText
        text: line.title
        color: UI.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "machineValue"
        textFormat: Text.PlainText
        text: line.value
        color: UI.muted
        font.pixelSize: 12
        font.family: "monospace"
    }
}
