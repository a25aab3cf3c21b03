import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter

// A section's title, already written in capitals.
Text {
    color: UI.accent
    font.pixelSize: 10
    font.bold: true
    font.family: UI.roundedFamily
}
