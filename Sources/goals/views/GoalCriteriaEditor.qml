import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// The multi-line form of the criteria field: one criterion per line, kept as typed while focused
// (Return adds a line), shown in the stored form once the focus leaves.
ScrollView {
    id: editor

    property string canonical
    property string placeholder
    // True while the editor itself puts the stored form into the area.
    property bool applying: false
    readonly property alias textArea: area

    signal edited(string text)

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    function showCanonical() {
        applying = true
        area.text = canonical
        applying = false
    }

    Component.onCompleted: showCanonical()
    onCanonicalChanged: if (!area.activeFocus) showCanonical()

    TextArea {
        id: area

        objectName: "criteriaArea"
        color: UI.text
        placeholderText: editor.placeholder
        placeholderTextColor: UI.muted
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        textFormat: TextEdit.PlainText
        font.pixelSize: 12
        padding: 8
        background: null
        onTextChanged: if (!editor.applying) editor.edited(text)
        onActiveFocusChanged: if (!activeFocus) editor.showCanonical()
        // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
        Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
        Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
    }
}
