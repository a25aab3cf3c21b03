import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One precheck of the safety panel: a check or a dashed circle, its title and what it found.
Rectangle {
    id: row

    required property string title
    required property bool ok
    required property string detail

    implicitHeight: content.implicitHeight + 18
    radius: 9
    color: UI.card

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 9
        spacing: 8

        Icon {
            symbol: row.ok ? "checkmark.circle.fill" : "circle.dashed"
            color: row.ok ? UI.green : UI.muted
            size: 14
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                textFormat: Text.PlainText
                text: row.title
                color: UI.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.detail
                color: UI.muted
                font.pixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
