import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A channel's four health tiles in equal columns, and under them OpenClaw's error for the channel
// when it has one.
ColumnLayout {
    id: panel

    property var tiles: []
    property string errorLine

    spacing: 14

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: grid.implicitHeight + 20
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        GridLayout {
            id: grid

            anchors.fill: parent
            anchors.margins: 10
            columns: 4
            columnSpacing: 8
            Repeater {
                model: panel.tiles
                delegate: ChannelHealthItem {
                    required property var modelData
                    objectName: "healthTile_" + modelData.title
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    title: modelData.title
                    value: modelData.value
                    icon: modelData.icon
                    ok: modelData.ok
                }
            }
        }
    }
    Rectangle {
        objectName: "errorLine"
        Layout.fillWidth: true
        visible: panel.errorLine !== ""
        implicitHeight: errorRow.implicitHeight + 16
        radius: 10
        color: Qt.rgba(UI.orange.r, UI.orange.g, UI.orange.b, 0.10)
        RowLayout {
            id: errorRow

            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignTop
                symbol: "exclamationmark.triangle.fill"
                size: 11
                color: UI.orange
            }
            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                text: panel.errorLine
                textFormat: Text.PlainText
                color: UI.orange
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
