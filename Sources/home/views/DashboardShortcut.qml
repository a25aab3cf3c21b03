import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Home
import Quillmere.Shell

// A shortcut tile: icon and title, centred.
T.AbstractButton {
    id: tile

    property string symbol

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumWidth: 10
    implicitHeight: Math.max(34, label.implicitHeight + 12)

    background: Rectangle {
        radius: 9
        color: UI.card
    }
    contentItem: Item {
        RowLayout {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, tile.width - 8)
            spacing: 6
            Icon {
                symbol: tile.symbol
                size: 11
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.text
                color: UI.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
    FocusRing {
        shown: tile.visualFocus
        shapeRadius: 9
    }
}
