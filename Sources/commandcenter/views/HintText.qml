import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// A muted line under a section title.
Text {
    Layout.fillWidth: true
    color: UI.muted
    font.pixelSize: 11
    wrapMode: Text.WordWrap
}
