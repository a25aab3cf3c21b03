import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One item of the health check: its state symbol, title and badge, detail and repair hint.
Rectangle {
    id: row

    required property var modelData
    readonly property var item: modelData
    readonly property color stateColor: UI[item.color]

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 20
    radius: 8
    color: UI.card
    border.width: 1
    border.color: Qt.rgba(stateColor.r, stateColor.g, stateColor.b, item.outlineOpacity)

    RowLayout {
        id: content
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 20
            symbol: row.item.icon
            color: row.stateColor
            size: 14
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                spacing: 6
                Text { textFormat: Text.PlainText; text: row.item.title; color: UI.text; font.pixelSize: 12; font.weight: Font.DemiBold }
                Rectangle {
                    implicitWidth: badge.implicitWidth + 12
                    implicitHeight: badge.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.14)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: row.item.state
                        color: row.stateColor
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.item.detail
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                visible: row.item.hint.length > 0
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.item.hint
                color: row.stateColor
                font.pixelSize: 10
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
        }
    }
}
