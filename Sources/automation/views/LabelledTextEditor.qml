import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// A labelled multi-line editor of a fixed height: any text, line breaks included, reported as
// typed through `edited`; nothing is trimmed.
ColumnLayout {
    id: section

    property string label
    property string text
    property real editorHeight: 130
    signal edited(string text)

    spacing: 6

    FormSectionLabel {
        text: section.label
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: section.editorHeight
        background: FormInputBox {}
        TextArea {
            id: area

            objectName: "labelledTextArea"
            text: section.text
            color: UI.text
            font.pixelSize: 13
            padding: 8
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            background: null
            // Only what the user typed is reported, not the bound text arriving.
            onTextChanged: if (text !== section.text) section.edited(text)
            // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
            Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
            Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
        }
    }
}
