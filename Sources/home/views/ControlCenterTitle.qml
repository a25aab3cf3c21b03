import QtQuick
import Quillmere.Home
import Quillmere.Shell

// A section title of the control centre.
Text {
    color: UI.accent
    font.family: UI.roundedFamily
    font.pixelSize: 11
    font.weight: Font.Bold
}
