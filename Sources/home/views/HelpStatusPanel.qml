import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The Help screen's setup status: the health as a dot, a badge and a title, and the four checks
// of the latest runtime snapshot. It only reads; the page refreshes the snapshot.
Rectangle {
    id: panel

    required property HelpScreenModel help
    readonly property color tint: UI[help.healthTint]

    implicitWidth: 310
    implicitHeight: column.implicitHeight + 28
    radius: 13
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.30)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 11

        RowLayout {
            Layout.fillWidth: true
            spacing: 9
            Rectangle {
                implicitWidth: 10
                implicitHeight: 10
                radius: 5
                color: panel.tint
            }
            Text {
                text: "Setup status"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(panel.tint.r, panel.tint.g, panel.tint.b, 0.12)
                Text {
                    id: badge
                    objectName: "statusBadge"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: panel.help.badge
                    color: panel.tint
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        Text {
            objectName: "statusTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: panel.help.statusTitle
            color: UI.text
            font.family: UI.roundedFamily
            font.pixelSize: 22
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7
            RepeatedRows {
                spacing: 7
                Repeater {
                    model: panel.help.statusLines
                    delegate: HelpStatusLine {
                        width: parent ? parent.width : 0
                        required property var modelData
                        title: modelData.title
                        value: modelData.value
                        ok: modelData.ok
                    }
                }
            }
        }
    }
}
