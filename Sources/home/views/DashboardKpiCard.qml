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
    implicitHeight: Math.max(132, texts.y + texts.implicitHeight + 13)
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.22)

    Icon {
        x: 13
        y: 13
        symbol: card.icon
        color: card.tint
        size: 16
    }
    // The dot stands in the middle of the icon's line, at its end.
    Rectangle {
        x: parent.width - 13 - width
        y: 13 + 4
        width: 8
        height: 8
        radius: 4
        color: card.tint
    }
    Column {
        id: texts
        x: 13
        y: 13 + 16 + 10
        width: parent.width - 26
        spacing: 10

        Text {
            objectName: "kpiValue"
            width: parent.width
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
            width: parent.width
            height: Math.max(28, implicitHeight)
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
