import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// One small card of the Models screen's summary row: an icon beside a title over its value, the
// value on one line, shortened in the middle.
Rectangle {
    id: card

    property string title
    property string value
    property string icon

    implicitHeight: row.implicitHeight + 24
    implicitWidth: 160
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Icon {
            symbol: card.icon
            color: UI.accent
            size: 18
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            Text {
                objectName: "summaryValue"
                Layout.fillWidth: true
                text: card.value
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }
    }
}
