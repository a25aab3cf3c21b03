import QtQuick
import Quillmere.Shell

// One of a bubble's header chips (model, tool category, pinned): an icon and one line of text on a
// capsule. A long text is cut in the middle.
Rectangle {
    id: chip

    required property string text
    required property string symbol
    property color tint: UI.muted
    property color outline: UI.lineSoft
    property real maximumTextWidth: 220

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: UI.cardSoft
    border.width: 1
    border.color: chip.outline

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.symbol
            color: chip.tint
            size: 10
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maximumTextWidth)
            text: chip.text
            textFormat: Text.PlainText
            color: chip.tint
            font.pixelSize: 10
            font.weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}
