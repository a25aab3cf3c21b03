import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// NEXT ACTIONS: verify or repair the runtime, four shortcuts, and where the latest Start stands.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen
    readonly property var main: screen.mainAction

    SectionTitle { text: "NEXT ACTIONS" }
    AbstractButton {
        id: mainButton
        objectName: "mainAction"
        Accessible.name: section.main.title
        Layout.fillWidth: true
        implicitHeight: mainRow.implicitHeight + 24
        onClicked: section.screen.pressMainAction()
        background: Rectangle { radius: 8; color: UI[section.main.color] }
        contentItem: Item {
            RowLayout {
                id: mainRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Icon {
                    symbol: section.main.icon
                    color: "white"
                    size: 16
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { textFormat: Text.PlainText; text: section.main.title; color: "white"; font.pixelSize: 14; font.weight: Font.DemiBold }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: section.main.subtitle
                        color: Qt.rgba(1, 1, 1, 0.82)
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                }
                Icon {
                    symbol: "arrow.right.circle.fill"
                    color: "white"
                    size: 16
                }
            }
        }
        FocusRing {
            shown: mainButton.visualFocus
            shapeRadius: 4
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        CompactActionButton {
            objectName: "startGateway"
            text: "Start"; symbol: "play.fill"; tint: UI.green
            onClicked: section.screen.viewModel.startGateway()
        }
        CompactActionButton {
            objectName: "openModels"
            text: "Models"; symbol: "cpu.fill"; tint: UI.accent
            onClicked: section.screen.openModels()
        }
        CompactActionButton {
            text: "Test dashboard"; symbol: "globe"; tint: UI.blue
            onClicked: section.screen.viewModel.openDashboard()
        }
        CompactActionButton {
            objectName: "fixIssues"
            text: "Fix issues"; symbol: "wrench.and.screwdriver.fill"; tint: UI.orange
            onClicked: section.screen.fixIssues()
        }
    }
    GatewayProgressLine {
        objectName: "startProgress"
        progress: section.screen.viewModel.gatewayProgress
        actions: ["start"]
    }
    HintText { text: "Use Control Center for health and repair. Model changes live in the Models section." }
}
