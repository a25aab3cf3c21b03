import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A labelled one-line field of the job editor; each keystroke is reported through `edited`:
//     CronFormField { title: "Job name"; prompt: "Daily inbox check"; text: …; onEdited: t => … }
ColumnLayout {
    id: field

    property string title
    property string text
    property string prompt
    signal edited(string text)

    spacing: 6

    FormSectionLabel {
        text: field.title
    }
    FormTextInput {
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.prompt
        onTextEdited: field.edited(text)
    }
}
