import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A square, icon-only card action with a tooltip. While disabled it is muted and runs nothing, and
// its tooltip still shows: a disabled control sees no pointer, so the frame around the button,
// which stays enabled, follows the pointer for it.
//     KanbanIconAction { help: "Run now"; symbol: "play.fill"; onTriggered: … }
Item {
    id: action

    property string symbol
    property string help
    property bool disabled: false
    // What the button does when clicked while enabled.
    signal triggered()
    // Every click of the button, as it reports it.
    signal clicked()

    implicitWidth: 32
    implicitHeight: 32
    ToolTip.text: help
    ToolTip.visible: pointer.hovered && help.length > 0
    ToolTip.delay: 600
    onClicked: if (!disabled) triggered()

    HoverHandler {
        id: pointer
    }

    AbstractButton {
        id: button

        objectName: "iconActionButton"
        anchors.fill: parent
        enabled: !action.disabled
        Accessible.name: action.help
        onClicked: action.clicked()

        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                symbol: action.symbol
                size: 12
                color: button.enabled ? UI.text : UI.muted
                opacity: button.enabled ? 1 : 0.45
            }
        }
        background: Rectangle {
            radius: 9
            color: UI.cardSoft
            border.color: UI.lineSoft
            border.width: 1
        }
        FocusRing {
            shown: button.visualFocus
            shapeRadius: 9
        }
    }
}
