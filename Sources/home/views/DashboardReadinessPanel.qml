import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// Whether OpenClaw is ready for the next request: status, route, one chip per check, and a
// button that re-checks or, when blocked, opens Help.
Rectangle {
    id: panel

    required property HomeDashboardModel dashboard
    readonly property color tint: UI[dashboard.healthTint]

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 28
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    RowLayout {
        id: row
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 14

        ColumnLayout {
            Layout.preferredWidth: 220
            Layout.maximumWidth: 220
            spacing: 6
            RowLayout {
                spacing: 8
                Rectangle {
                    objectName: "readinessDot"
                    width: 10
                    height: 10
                    radius: 5
                    color: panel.tint
                }
                Text {
                    text: "OpenClaw readiness"
                    color: UI.muted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.dashboard.healthTitle
                color: UI.text
                font.family: UI.roundedFamily
                font.pixelSize: 24
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.dashboard.routeLine
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: panel.dashboard.readinessChecks
                DashboardReadinessChip {
                    required property var modelData
                    title: modelData.title
                    ok: modelData.ok
                }
            }
        }
        PlainCTAButton {
            objectName: "readinessButton"
            primary: true
            text: panel.dashboard.readinessButtonTitle
            onClicked: panel.dashboard.readinessAction()
        }
    }
}
