import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// One captioned input of the credential panel: a secret is masked, a required one is tagged, and a
// hint may follow. It shows `text` and reports each keystroke through `edited`.
ColumnLayout {
    id: field

    property string label
    property string text
    property string placeholder
    property bool secure: false
    property bool required: false
    property string help

    signal edited(string text)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Text {
            text: field.label
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "requiredTag"
            visible: field.required
            text: "required"
            color: UI.accent
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
    }
    AgentTextInput {
        objectName: "input"
        Layout.fillWidth: true
        padding: 10
        text: field.text
        placeholderText: field.placeholder
        echoMode: field.secure ? TextInput.Password : TextInput.Normal
        onTextEdited: field.edited(text)
    }
    Text {
        objectName: "helpText"
        Layout.fillWidth: true
        visible: field.help !== ""
        text: field.help
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 10
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
