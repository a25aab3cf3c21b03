import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// A labelled one-line field of the agent setup panel. It shows `text` and reports each keystroke
// through `edited`, so that the owner writes its field.
ColumnLayout {
    id: field

    property string title
    property string text
    property string placeholder
    property bool disabled: false

    signal edited(string text)

    spacing: 6

    Text {
        textFormat: Text.PlainText
        text: field.title
        color: UI.muted
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    AgentTextInput {
        objectName: "input"
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.placeholder
        enabled: !field.disabled
        onTextEdited: field.edited(text)
    }
}
