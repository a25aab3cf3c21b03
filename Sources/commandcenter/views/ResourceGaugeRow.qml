import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One gauge: its label and value over a bar filled by the ratio, never below a 3-point stub.
Rectangle {
    id: gauge

    required property var modelData

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: UI.cardSoft

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Text { textFormat: Text.PlainText; text: gauge.modelData.label; color: UI.text; font.pixelSize: 12; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            Text { textFormat: Text.PlainText; text: gauge.modelData.value; color: UI.muted; font.family: "monospace"; font.pixelSize: 11 }
        }
        Rectangle {
            id: track
            Layout.fillWidth: true
            implicitHeight: 8
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.08)
            Rectangle {
                objectName: "gaugeFill"
                height: parent.height
                width: Math.max(3, track.width * gauge.modelData.ratio)
                radius: 4
                color: UI[gauge.modelData.color]
            }
        }
    }
}
