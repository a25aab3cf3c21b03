import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A configuration line: icon, label, and the value shortened in the middle. One text, the value,
// holds the icon and the label before it.
Text {
    id: line

    property string label
    property string value
    property string icon

    Layout.fillWidth: true
    leftPadding: 18 + 9 + labelText.implicitWidth + 9
    horizontalAlignment: Text.AlignRight
    textFormat: Text.PlainText
    text: line.value
    color: UI.text
    font.pixelSize: 11
    font.weight: Font.DemiBold
    elide: Text.ElideMiddle
    maximumLineCount: 1

    Icon {
        width: 18
        height: 13
        anchors.verticalCenter: parent.verticalCenter
        symbol: line.icon
        color: UI.muted
        size: 13
    }
    Text {
        id: labelText
        x: 18 + 9
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: line.label
        color: UI.muted
        font.pixelSize: 11
    }
}
