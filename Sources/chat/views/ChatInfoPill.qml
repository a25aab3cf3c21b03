import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// A small capsule with an icon and a text: the header's mode and model. A long text is cut in the
// middle.
Rectangle {
    id: pill

    required property string text
    required property string icon
    property real maximumTextWidth: 240

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 5

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.icon
            size: 11
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, pill.maximumTextWidth)
            text: pill.text
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}
