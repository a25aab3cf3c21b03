import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A square icon button of the chat header, accented while what it switches is on.
AbstractButton {
    id: button

    property string symbol
    property bool active: false
    property string help

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: hovered
    ToolTip.delay: 500

    background: Rectangle {
        radius: 9
        color: UI.cardSoft
        border.width: 1
        border.color: button.active ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.5) : UI.lineSoft
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            symbol: button.symbol
            color: button.active ? UI.accent : UI.muted
            size: 13
        }
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 9
    }
}
