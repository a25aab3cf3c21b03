import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One line of the command centre's log: time, level and message.
RowLayout {
    required property string time
    required property string level
    required property string levelColor
    required property string message

    spacing: 8

    Text {
        Layout.preferredWidth: 60
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        textFormat: Text.PlainText
        text: time
        color: UI.muted
        font.family: "monospace"
        font.pixelSize: 10
    }
    Text {
        Layout.preferredWidth: 50
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        textFormat: Text.PlainText
        text: "[" + level + "]"
        color: UI[levelColor]
        font.family: "monospace"
        font.bold: true
        font.pixelSize: 10
    }
    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        Layout.bottomMargin: 1
        textFormat: Text.PlainText
        text: message
        color: UI.text
        font.family: "monospace"
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
