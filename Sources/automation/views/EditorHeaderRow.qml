import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The head of the job and card editors: the editor's title and line, and "Cancel", which is never
// disabled, also not while a save runs.
RowLayout {
    id: header

    property string title
    property string subtitle
    signal cancelled()

    spacing: 12

    ColumnLayout {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 5
        Text {
            objectName: "editorTitle"
            textFormat: Text.PlainText
            text: header.title
            color: UI.text
            font.family: UI.roundedFamily
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Text {
            objectName: "editorSubtitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: header.subtitle
            color: UI.muted
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    SheetActionButton {
        objectName: "cancelEditorButton"
        Layout.alignment: Qt.AlignTop
        text: "Cancel"
        onClicked: header.cancelled()
    }
}
