import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.Chat

// A plain-text editor for long prompts: it scrolls, keeps no formatting, sends on Ctrl (Command)
// with Return and breaks the line on Return. The owner passes the text in and takes each edit from
// `edited`; a text set from outside replaces the content without coming back as an edit.
ScrollView {
    id: editor

    property string text
    property string placeholder
    property real fontSize: 15
    // Whether Ctrl+Return sends; without it the key does nothing.
    property bool submits: true

    signal edited(string text)
    signal submitted

    // True only while the editor itself puts an outside text into the area.
    property bool applyingExternalUpdate: false
    readonly property alias textArea: area

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Component.onCompleted: area.text = text
    onTextChanged: {
        if (area.text === text)
            return
        applyingExternalUpdate = true
        area.text = text
        applyingExternalUpdate = false
    }

    TextArea {
        id: area

        objectName: "promptTextArea"
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        placeholderText: editor.placeholder
        placeholderTextColor: UI.muted
        Accessible.name: editor.placeholder
        color: UI.text
        selectionColor: UI.accent
        font.pixelSize: editor.fontSize
        leftPadding: 8
        rightPadding: 8
        topPadding: 8
        bottomPadding: 8
        selectByMouse: true
        persistentSelection: true
        background: null

        onTextChanged: if (!editor.applyingExternalUpdate && text !== editor.text) editor.edited(text)
        // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
        Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
        Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(area, event.key, event.modifiers)
        Keys.onPressed: event => {
            if (!ChatComposerRules.submitsOnKey(event.key, event.modifiers))
                return
            event.accepted = true
            if (editor.submits)
                editor.submitted()
        }
    }
}
