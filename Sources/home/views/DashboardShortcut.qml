import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A shortcut tile: icon and title, centred.
PlainButton {
    id: tile

    property string symbol

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumWidth: 10
    implicitHeight: Math.max(34, title.implicitHeight + 12)

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: UI.card
    }
    // The icon and the title stand together in the middle; a long title is cut in what the tile
    // leaves it.
    Text {
        id: title
        width: Math.min(implicitWidth, Math.max(0, tile.width - 8 - 17))
        x: Math.round((tile.width - width - 17) / 2) + 17
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: tile.text
        color: UI.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
        elide: Text.ElideRight

        Icon {
            x: -17
            anchors.verticalCenter: parent.verticalCenter
            symbol: tile.symbol
            size: 11
        }
    }
    FocusRing {
        shown: tile.visualFocus
        shapeRadius: 9
    }
}
