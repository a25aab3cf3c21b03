import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One numbered hint of the skills setup guide.
Rectangle {
    id: card

    property string title
    property string detail
    property string icon
    property color tint: UI.accent

    implicitWidth: 200
    implicitHeight: row.implicitHeight + 22
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 11
        spacing: 10

        Item {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 24
            Layout.preferredHeight: 18
            Icon {
                anchors.centerIn: parent
                symbol: card.icon
                color: card.tint
                size: 15
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3
            Text {
                textFormat: Text.PlainText
                text: card.title
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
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
}
