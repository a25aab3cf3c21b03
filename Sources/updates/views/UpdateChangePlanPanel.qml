import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Updates

// The change plan: a summary badge and the components that will change.
Rectangle {
    id: panel

    required property UpdatesScreenModel screen
    readonly property color summaryTint: UI[screen.summaryTint]

    implicitHeight: content.implicitHeight + 28
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                symbol: "list.bullet.clipboard.fill"
                size: 14
            }
            Text {
                text: "Update summary"
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: badge.implicitWidth + 18
                implicitHeight: badge.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(panel.summaryTint.r, panel.summaryTint.g, panel.summaryTint.b, 0.10)
                Text {
                    id: badge
                    objectName: "summaryBadge"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: panel.screen.summaryStatus
                    color: panel.summaryTint
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
        }
        RepeatedRows {
            spacing: 12
            Repeater {
                model: panel.screen.planRows
                delegate: CompactUpdatePlanRow {
                    width: parent ? parent.width : 0
                    required property var modelData
                    Layout.fillWidth: true
                    title: modelData.title
                    detail: modelData.detail
                    status: modelData.status
                    symbol: modelData.symbol
                    tint: UI[modelData.tint]
                }
            }
        }
    }
}
