import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A pop-up menu of the chat screen drawn in the window's palette, light or dark.
Menu {
    palette.window: UI.card
    palette.base: UI.card
    palette.windowText: UI.text
    palette.text: UI.text
    palette.buttonText: UI.text
    palette.brightText: UI.text
    palette.light: UI.cardSoft
    palette.midlight: UI.cardSoft
    palette.mid: UI.lineSoft
    palette.dark: UI.line
    palette.highlight: UI.accent
    palette.highlightedText: "white"

    background: Rectangle {
        implicitWidth: 220
        radius: 8
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
    }
}
