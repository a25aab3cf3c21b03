import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.Developer

// The workspace's 30-point square icon button. Its tooltip (and accessible name) comes from the
// symbol unless the caller gives its own.
AbstractButton {
    id: button

    required property string symbol
    property string tooltip: DeveloperScreenRules.iconButtonTooltip(symbol)

    implicitWidth: 30
    implicitHeight: 30
    opacity: enabled ? (down ? 0.85 : 1) : 0.45
    Accessible.name: tooltip
    ToolTip.text: tooltip
    ToolTip.visible: hovered
    ToolTip.delay: 500

    background: Rectangle {
        radius: 8
        color: UI.card
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            symbol: button.symbol
            color: UI.muted
            size: 14
        }
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 8
    }
}
