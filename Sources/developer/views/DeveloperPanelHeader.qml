import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The first row of every tool panel: its symbol, title, one-line subtitle and one action.
Rectangle {
    id: header

    required property string title
    required property string subtitle
    required property string icon
    required property string actionTitle

    signal action

    implicitHeight: row.implicitHeight + 24
    color: UI.cardSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Icon {
            Layout.preferredWidth: 24
            symbol: header.icon
            color: UI.accent
            size: 17
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: header.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "panelSubtitle"
                Layout.fillWidth: true
                text: header.subtitle
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        CompactChatButton {
            objectName: "panelAction"
            text: header.actionTitle
            onClicked: header.action()
        }
    }
}
