import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A one-line text input of the editors, in their box. `text` follows the bound field; each
// keystroke is announced by TextField's own `textEdited`, where the owner writes its field.
TextField {
    color: UI.text
    placeholderTextColor: UI.muted
    font.pixelSize: 13
    leftPadding: 10
    rightPadding: 10
    topPadding: 9
    bottomPadding: 9
    selectByMouse: true
    background: FormInputBox {}
}
