import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A criteria field that can be typed in: while it has focus it keeps the text as typed (each edit
// is still stored as the cleaned list), so a space between words or a separator at the end does
// not vanish under the cursor; without focus it shows the stored, canonical form.
TextField {
    id: field

    property string canonical

    signal edited(string text)

    color: UI.text
    placeholderTextColor: UI.muted
    selectByMouse: true
    font.pixelSize: 11
    padding: 8
    background: Rectangle {
        radius: 6
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
    }

    Component.onCompleted: text = canonical
    onCanonicalChanged: if (!activeFocus) text = canonical
    onActiveFocusChanged: if (!activeFocus) text = canonical
    onTextEdited: edited(text)
}
