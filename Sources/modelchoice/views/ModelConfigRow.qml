import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// A labelled status row of the model cards: an icon in a fixed box (so stacked rows line up), the
// title over the model id (shortened in the middle, so that the provider and the end stay
// visible), and a muted status word.
Rectangle {
    id: modelRow

    property string title
    property string subtitle
    property string icon
    property string status

    implicitHeight: row.implicitHeight + 20
    implicitWidth: 280
    radius: 8
    color: UI.card

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 12
        spacing: 10

        Item {
            implicitWidth: 22
            implicitHeight: 22
            Icon {
                anchors.centerIn: parent
                symbol: modelRow.icon
                color: UI.accent
                size: 15
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                text: modelRow.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: modelRow.subtitle
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }
        Text {
            objectName: "rowStatus"
            text: modelRow.status
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }
}
