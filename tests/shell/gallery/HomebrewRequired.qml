import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The "Homebrew Required" prompt as this system draws it.
Rectangle {
    implicitWidth: 480
    implicitHeight: 260
    color: UI.bg2

    HomebrewRequiredDialog {
        x: 30
        y: 30
    }
}
