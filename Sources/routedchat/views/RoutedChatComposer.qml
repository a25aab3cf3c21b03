import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.RoutedChat

// The routed request's plain-text editor: Return and keypad Enter send the whole text, Shift,
// Alt or Meta with them (or an input method's composition) starts a new line. Every edit is
// reported; a different outside text replaces the editor's, keeping the cursor where it fits.
ScrollView {
    id: composer

    property string text
    property bool editable: true

    signal edited(string text)
    signal send(string text)

    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    onTextChanged: if (editor.text !== text) {
        const at = editor.cursorPosition
        editor.text = text
        editor.cursorPosition = Math.min(at, editor.length)
    }

    TextArea {
        id: editor

        objectName: "routedEditor"
        text: composer.text
        readOnly: !composer.editable
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 13
        color: UI.text
        selectionColor: UI.accent
        leftPadding: 4
        rightPadding: 4
        topPadding: 4
        bottomPadding: 4
        background: null
        onTextChanged: if (text !== composer.text) composer.edited(text)
        // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
        Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(editor, event.key, event.modifiers)
        Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(editor, event.key, event.modifiers)

        // Sending is not gated by the editable state: the send action decides what is sent. A
        // new line asked with a modifier is typed here, since the editor itself takes only Shift.
        Keys.onPressed: event => {
            const action = RoutedComposerKeys.action(event.key, event.modifiers, editor.inputMethodComposing)
            if (action === RoutedComposerKeys.Send)
                composer.send(editor.text)
            else if (action === RoutedComposerKeys.NewLine && !editor.readOnly) {
                editor.remove(editor.selectionStart, editor.selectionEnd)
                editor.insert(editor.cursorPosition, "\n")
            }
            event.accepted = action !== RoutedComposerKeys.Default
        }
    }
}
