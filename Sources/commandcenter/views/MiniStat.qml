import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One small tile of a process group's memory.
Rectangle {
    id: stat

    required property var modelData

    Layout.fillWidth: true
    Layout.preferredWidth: 10
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: UI.cardSoft

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 4
        Text { textFormat: Text.PlainText; text: stat.modelData.title; color: UI.muted; font.pixelSize: 11 }
        Text { textFormat: Text.PlainText; text: stat.modelData.value; color: UI.text; font.family: "monospace"; font.pixelSize: 12 }
    }
}
