import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Updates

// Whether an update can go ahead safely: the risk level and the four prechecks in two columns.
Rectangle {
    id: panel

    required property UpdatesScreenModel screen
    readonly property color riskTint: UI[screen.riskTint]

    implicitHeight: content.implicitHeight + 28
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(riskTint.r, riskTint.g, riskTint.b, 0.25)

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                symbol: panel.screen.riskIcon
                color: panel.riskTint
                size: 14
            }
            Text {
                text: "Update safety"
                color: panel.riskTint
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: badge.implicitWidth + 18
                implicitHeight: badge.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(panel.riskTint.r, panel.riskTint.g, panel.riskTint.b, 0.10)
                Text {
                    id: badge
                    objectName: "riskBadge"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: panel.screen.riskLabel
                    color: panel.riskTint
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: panel.screen.safetyRows
                delegate: UpdateSafetyRow {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    // Equal preferred widths share the line evenly.
                    Layout.preferredWidth: 1
                    title: modelData.title
                    ok: modelData.ok
                    detail: modelData.detail
                }
            }
        }
    }
}
