import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A KPI card of the Home screen's top row: icon and dot, value, title, and a two-line detail.
Rectangle {
    id: card

    property string title
    property string value
    property string detail
    property string icon
    property color tint: UI.accent

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumHeight: 132
    implicitHeight: Math.max(132, column.implicitHeight + 26)
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.22)

    ColumnLayout {
        id: column
        x: 13
        y: 13
        width: parent.width - 26
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Icon {
                symbol: card.icon
                color: card.tint
                size: 16
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: card.tint
            }
        }
        Text {
            objectName: "kpiValue"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: card.value
            color: UI.text
            font.pixelSize: 19
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            textFormat: Text.PlainText
            text: card.title
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "kpiDetail"
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            verticalAlignment: Text.AlignTop
            textFormat: Text.PlainText
            text: card.detail
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
