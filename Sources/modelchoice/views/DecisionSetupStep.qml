import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// One numbered step of the decision models guide: its number in a circle and title, the detail,
// and its actions at the bottom of the card.
Rectangle {
    id: step

    property string number
    property string title
    property string detail
    default property alias actions: actionArea.data

    implicitHeight: Math.max(130, column.implicitHeight + 22)
    implicitWidth: 200
    radius: 10
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 11
        spacing: 8

        RowLayout {
            spacing: 7
            Rectangle {
                implicitWidth: 22
                implicitHeight: 22
                radius: 11
                color: UI.cardSoft
                Text {
                    anchors.centerIn: parent
                    text: step.number
                    textFormat: Text.PlainText
                    color: UI.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
            Text {
                Layout.fillWidth: true
                text: step.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "stepDetail"
            Layout.fillWidth: true
            text: step.detail
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            id: actionArea
            spacing: 8
        }
    }
}
