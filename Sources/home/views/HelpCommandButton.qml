import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Shell

// A command of the health commands tab: symbol and title centred, 44 points high, on the accent
// when primary. Never disabled: each click calls its action.
T.AbstractButton {
    id: button

    property string symbol
    property bool primary: false
    readonly property color ink: primary ? "white" : UI.text

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumWidth: 10
    implicitHeight: 44
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: button.primary ? UI.accent : UI.cardSoft
        border.width: 1
        border.color: button.primary ? UI.accent : UI.lineSoft
    }
    contentItem: Item {
        RowLayout {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, button.width - 8)
            spacing: 8
            Icon {
                symbol: button.symbol
                color: button.ink
                size: 13
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: button.text
                color: button.ink
                font.pixelSize: 12
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 8
    }
}
