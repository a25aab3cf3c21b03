import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A menu picker of the editors over [{text, value}] options: the full width in the editors' box.
MenuPicker {
    Layout.fillWidth: true
    implicitHeight: 36
    textRole: "text"
    font.pixelSize: 13
    background: FormInputBox {}
}
