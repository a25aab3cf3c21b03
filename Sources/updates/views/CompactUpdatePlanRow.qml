import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One component that will change (or the line saying nothing will), with its status on the right.
Rectangle {
    id: row

    required property string title
    required property string detail
    required property string status
    required property string symbol
    required property color tint

    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: UI.card

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Icon {
            symbol: row.symbol
            color: row.tint
            size: 15
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: row.title
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.detail
                color: UI.muted
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }
        Item { Layout.minimumWidth: 8 }
        Text {
            textFormat: Text.PlainText
            text: row.status
            color: row.tint
            font.pixelSize: 10
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }
}
