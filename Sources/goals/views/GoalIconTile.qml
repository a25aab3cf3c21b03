import QtQuick
import Quillmere.Shell

// A symbol (or a short text) in a colour, on a faint fill of the same colour.
//     GoalIconTile { symbol: "target"; tint: UI.accent; size: 38; radius: 8 }
Item {
    id: tile

    property string symbol
    property string label
    property color tint: UI.accent
    property int size: 34
    property real radius: 8
    property int iconSize: 18

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: tile.tint
        opacity: 0.12
    }
    Icon {
        anchors.centerIn: parent
        visible: tile.symbol !== ""
        symbol: tile.symbol
        color: tile.tint
        size: tile.iconSize
    }
    Text {
        anchors.centerIn: parent
        visible: tile.label !== ""
        text: tile.label
        color: tile.tint
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
