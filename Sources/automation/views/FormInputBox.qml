import QtQuick
import Quillmere.Shell

// The box behind every input of the job and card editors.
Rectangle {
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft
}
