import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// A titled list of models with their number in a badge (the number need not equal the rows
// shown), or a line saying there are none.
Rectangle {
    id: list

    property string title
    property int count
    property string emptyText
    property var rows: []
    property string icon

    implicitHeight: column.implicitHeight + 32
    implicitWidth: 400
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Icon {
                symbol: list.icon
                color: UI.text
                size: 15
            }
            Text {
                Layout.fillWidth: true
                text: list.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Rectangle {
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: UI.card
                Text {
                    id: badge
                    objectName: "inventoryCount"
                    anchors.centerIn: parent
                    text: list.count
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: list.rows.length === 0
            implicitHeight: empty.implicitHeight + 20
            radius: 8
            color: UI.card
            Text {
                id: empty
                objectName: "inventoryEmpty"
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                text: list.emptyText
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 12
            }
        }
        RepeatedRows {
            spacing: 8
            Repeater {
                model: list.rows

                delegate: Rectangle {
                    width: parent ? parent.width : 0
                    required property string modelData

                    Layout.fillWidth: true
                    implicitHeight: 30
                    radius: 8
                    color: UI.card

                    Rectangle {
                        id: dot
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: UI.accent
                    }
                    Text {
                        anchors.left: dot.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: UI.text
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideMiddle
                    }
                }
            }
        }
    }
}
