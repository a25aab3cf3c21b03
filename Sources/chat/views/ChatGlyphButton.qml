import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A plain button that is only a symbol, explained by its tooltip; with `circled` it sits on a
// small soft circle (a bubble's copy button).
//     ChatGlyphButton { help: "Forget chat memory"; onClicked: …
//                       symbol: "trash" }
AbstractButton {
    id: button

    property string symbol
    property string help
    property color tint: UI.muted
    property real glyphSize: 12
    property real frame: 28
    property bool circled: false

    implicitWidth: frame
    implicitHeight: frame
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    opacity: enabled ? 1 : 0.45

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            symbol: button.symbol
            color: button.tint
            size: button.glyphSize
        }
    }
    background: Rectangle {
        visible: button.circled
        radius: width / 2
        color: Qt.rgba(UI.cardSoft.r, UI.cardSoft.g, UI.cardSoft.b, 0.9)
        border.width: 1
        border.color: UI.lineSoft
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: button.circled ? button.height / 2 : 6
    }
}
