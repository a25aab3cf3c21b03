import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A plain one-line input on a card-coloured rounded field: the agent setup panel's, the channels'.
TextField {
    id: input

    padding: 9
    font.pixelSize: 12
    color: enabled ? UI.text : UI.muted
    placeholderTextColor: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.8)
    selectByMouse: true
    background: Rectangle {
        radius: 8
        color: UI.card
        border.width: 1
        border.color: input.activeFocus ? UI.accent : UI.lineSoft
    }
}
