import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A labelled fact or piece of advice; the detail wraps to its full height and is never cut.
Rectangle {
    id: card

    required property string title
    required property string detail
    required property string icon

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Icon {
            Layout.preferredWidth: 20
            Layout.alignment: Qt.AlignTop
            symbol: card.icon
            color: UI.accent
            size: 14
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "infoDetail"
                Layout.fillWidth: true
                text: card.detail
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
