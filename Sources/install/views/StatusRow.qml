import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// A component of the ready screen with its step state as a coloured pill.
RowLayout {
    id: row

    property string title
    property string label
    property string mark // "done", "failed" or "neutral"
    property string icon
    readonly property color tone: mark === "done" ? UI.green : mark === "failed" ? UI.red : UI.muted
    readonly property color pillColor: mark === "done" ? UI.green : mark === "failed" ? UI.red : UI.gray

    Text {
        textFormat: Text.PlainText
        text: row.title
        color: UI.text
        font.pixelSize: 13
    }
    Item { Layout.fillWidth: true }
    Rectangle {
        implicitWidth: pill.implicitWidth + 20
        implicitHeight: pill.implicitHeight + 12
        radius: height / 2
        color: Qt.rgba(row.pillColor.r, row.pillColor.g, row.pillColor.b, 0.12)
        RowLayout {
            id: pill
            anchors.centerIn: parent
            spacing: 4
            Icon {
                symbol: row.icon
                color: row.tone
                size: 11
            }
            Text {
                objectName: "statusLabel"
                textFormat: Text.PlainText
                text: row.label
                color: row.tone
                font.pixelSize: 11
                font.weight: Font.Bold
            }
        }
    }
}
