import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A square, icon-only card action with a tooltip. While disabled it is muted and runs nothing:
//     KanbanIconAction { help: "Run now"; symbol: "play.fill"; onTriggered: … }
AbstractButton {
    id: action

    property string symbol
    property string help
    property bool disabled: false
    signal triggered()

    enabled: !disabled
    implicitWidth: 32
    implicitHeight: 32
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    onClicked: if (enabled) triggered()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            symbol: action.symbol
            size: 12
            color: action.enabled ? UI.text : UI.muted
            opacity: action.enabled ? 1 : 0.45
        }
    }
    background: Rectangle {
        radius: 9
        color: UI.cardSoft
        border.color: UI.lineSoft
        border.width: 1
    }
}
