import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// A small tinted button of a row that shares its width.
AbstractButton {
    id: button

    property string symbol
    property color tint: UI.accent

    Accessible.name: text
    Layout.fillWidth: true
    Layout.preferredWidth: 10
    implicitHeight: 32
    background: Rectangle {
        radius: 8
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.down ? 0.2 : 0.12)
        border.width: 1
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.28)
    }
    contentItem: Item {
        RowLayout {
            anchors.centerIn: parent
            spacing: 6
            Icon { symbol: button.symbol; color: button.tint; size: 11 }
            Text { textFormat: Text.PlainText; text: button.text; color: button.tint; font.pixelSize: 12; font.weight: Font.DemiBold }
        }
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 8
    }
}
