import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One count of a screen's metric row: the symbol in its colour, the value above the title.
//     AgentMetricCard { title: "Agents"; value: "3"; icon: "person.2.fill"; tint: UI.accent }
Rectangle {
    id: card

    property string title
    property string value
    property string icon
    property color tint: UI.accent

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 22
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft
    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 11
        spacing: 10

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Icon {
                anchors.centerIn: parent
                symbol: card.icon
                color: card.tint
                size: 16
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                objectName: "metricValue"
                textFormat: Text.PlainText
                text: card.value
                color: UI.text
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                text: card.title
                color: UI.muted
                font.pixelSize: 11
            }
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
