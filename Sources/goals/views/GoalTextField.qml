import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A plain single-line field of the goal screens, on the card's field chrome.
TextField {
    property color fill: UI.card

    color: UI.text
    placeholderTextColor: UI.muted
    selectByMouse: true
    font.pixelSize: 13
    padding: 10
    background: Rectangle {
        radius: 8
        color: parent.fill
        border.width: 1
        border.color: UI.lineSoft
    }
}
