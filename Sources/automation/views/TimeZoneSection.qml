import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// For a one-shot schedule: the "Location" zone picker, its labels at the chosen date, and the line
// that says when the job runs.
ColumnLayout {
    id: section

    property var options: []
    property int currentIndex: -1
    property string caption
    signal activated(int index)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: "Location"
            color: UI.text
            font.pixelSize: 12
        }
        FormMenuPicker {
            objectName: "timeZonePicker"
            model: section.options
            currentIndex: section.currentIndex
            onActivated: index => section.activated(index)
        }
    }
    Text {
        objectName: "runOnceCaption"
        Layout.fillWidth: true
        text: section.caption
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
