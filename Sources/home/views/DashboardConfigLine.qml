import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A configuration line: icon, label, and the value shortened in the middle.
RowLayout {
    id: line

    property string label
    property string value
    property string icon

    Layout.fillWidth: true
    spacing: 9
    Icon {
        symbol: line.icon
        color: UI.muted
        size: 13
        Layout.preferredWidth: 18
    }
    Text {
        textFormat: Text.PlainText
        text: line.label
        color: UI.muted
        font.pixelSize: 11
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: line.value
        color: UI.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
}
