import QtQuick
import Quillmere.Shell

// The label over a section of the editors.
Text {
    color: UI.muted
    font.pixelSize: 12
    font.weight: Font.DemiBold
}
