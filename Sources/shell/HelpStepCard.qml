import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One numbered step of a guide: a tinted symbol in a circle beside "Step <n> - <title>" and its
// detail, on a soft card. The help screen's step-by-step tab draws its steps with it too.
Rectangle {
    id: card

    property int number
    property string title
    property string detail
    property string icon
    property color tint: UI.accent

    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.15)
            Icon {
                anchors.centerIn: parent
                symbol: card.icon
                color: card.tint
                size: 12
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: "Step " + card.number + " - " + card.title
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.detail
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
