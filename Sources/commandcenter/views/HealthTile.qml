import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One tile of SYSTEM HEALTH: symbol, title and value.
Rectangle {
    id: tile

    required property var modelData

    // Equal shares of the row: every tile asks for the same small width and fills.
    Layout.fillWidth: true
    Layout.preferredWidth: 10
    implicitHeight: Math.max(58, content.implicitHeight + 20)
    radius: 9
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Icon {
            Layout.preferredWidth: 22
            symbol: tile.modelData.icon
            color: UI[tile.modelData.color]
            size: 15
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; text: tile.modelData.title; color: UI.muted; font.pixelSize: 10 }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.modelData.value
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
            }
        }
    }
}
