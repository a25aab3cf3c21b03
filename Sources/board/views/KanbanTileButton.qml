import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// The tile's plain edit and remove buttons: a muted symbol in a 24-point square with a tooltip.
AbstractButton {
    id: button

    property string symbol
    property string help

    implicitWidth: 24
    implicitHeight: 24
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: hovered
    ToolTip.delay: 600
    contentItem: Item {
        Icon { anchors.centerIn: parent; symbol: button.symbol; size: 11; color: UI.muted }
    }
    background: null
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 4
    }
}
