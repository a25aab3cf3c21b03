import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// A labelled single-line field. `text` follows the bound value; each keystroke is reported through
// `edited`, where the owner writes its field, and nothing is reported when the text is set from
// outside:
//     KanbanFormField { title: "Task"; prompt: "What should happen?"; text: editor.title
//                       onEdited: (text) => editor.title = text }
ColumnLayout {
    id: field

    property string title
    property string text
    property string prompt
    signal edited(string text)

    spacing: 5

    Text {
        textFormat: Text.PlainText
        text: field.title
        color: UI.muted
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }

    TextField {
        id: input
        objectName: "kanbanFormFieldInput"
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.prompt
        placeholderTextColor: UI.muted
        color: UI.text
        font.pixelSize: 12
        leftPadding: 9
        rightPadding: 9
        topPadding: 8
        bottomPadding: 8
        onTextEdited: field.edited(text)
        background: Rectangle {
            radius: 8
            color: UI.card
            border.color: UI.lineSoft
            border.width: 1
        }
    }
}
