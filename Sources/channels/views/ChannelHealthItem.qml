import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One tile of a channel's health panel: its symbol, green when all is well, over the title and value.
Rectangle {
    id: tile

    property string title
    property string value
    property string icon
    property bool ok: false

    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: UI.card

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Icon {
            Layout.preferredWidth: 18
            symbol: tile.icon
            size: 12
            color: tile.ok ? UI.green : UI.muted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: tile.title
                color: UI.muted
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "tileValue"
                Layout.fillWidth: true
                text: tile.value
                textFormat: Text.PlainText
                color: tile.ok ? UI.text : UI.muted
                font.pixelSize: 11
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }
    }
}
