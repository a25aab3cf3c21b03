import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One git fact of the Git panel: a tinted label over a one-line value cut in the middle.
Rectangle {
    id: card

    required property string title
    required property string value
    required property string icon
    required property color tint

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        RowLayout {
            spacing: 4
            Icon {
                symbol: card.icon
                color: card.tint
                size: 10
            }
            Text {
                text: card.title
                textFormat: Text.PlainText
                color: card.tint
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "metricValue"
            Layout.fillWidth: true
            text: card.value
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}
