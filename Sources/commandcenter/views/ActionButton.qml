import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// A full-width tinted button of the actions section.
AbstractButton {
    id: button

    property string symbol
    property color tint: UI.accent

    Accessible.name: text
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 16
    background: Rectangle {
        radius: 6
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.down ? 0.18 : 0.10)
        border.width: 1
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.22)
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10
            Icon { Layout.preferredWidth: 20; symbol: button.symbol; color: button.tint; size: 12 }
            Text { Layout.fillWidth: true; textFormat: Text.PlainText; text: button.text; color: UI.text; font.pixelSize: 12; font.weight: Font.Medium }
        }
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 6
    }
}
