import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// ACTIONS: quick gateway actions with where the latest Start or Restart stands, the connection repair
// and the advanced group, whose Stop and Install say where they stand under their buttons.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    SectionTitle { text: "ACTIONS" }
    Text { text: "Quick actions"; color: UI.text; font.pixelSize: 12; font.weight: Font.DemiBold }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        CompactActionButton {
            text: "Start"; symbol: "play.fill"; tint: UI.green
            onClicked: section.screen.viewModel.startGateway()
        }
        CompactActionButton {
            objectName: "restartGateway"
            text: "Restart"; symbol: "arrow.clockwise"; tint: UI.orange
            onClicked: section.screen.viewModel.restartGateway()
        }
        CompactActionButton {
            text: "Dashboard"; symbol: "globe"; tint: UI.accent
            onClicked: section.screen.viewModel.openDashboard()
        }
    }
    GatewayProgressLine {
        objectName: "quickActionsProgress"
        progress: section.screen.viewModel.gatewayProgress
        actions: ["start", "restart"]
    }
    ActionButton {
        objectName: "repairConnection"
        text: "Repair OpenClaw Connection"; symbol: "wrench.and.screwdriver.fill"; tint: UI.orange
        onClicked: section.screen.repairFromActions()
    }
    HintText { text: "Use Advanced only for troubleshooting." }
    AbstractButton {
        id: disclosure
        objectName: "advancedToggle"
        Accessible.name: "Advanced"
        implicitHeight: toggleRow.implicitHeight
        implicitWidth: toggleRow.implicitWidth
        onClicked: section.screen.showAdvancedActions = !section.screen.showAdvancedActions
        contentItem: Item {
            RowLayout {
                id: toggleRow
                spacing: 6
                Icon {
                    symbol: section.screen.showAdvancedActions ? "chevron.down" : "chevron.right"
                    color: UI.muted
                    size: 10
                }
                Text { text: "Advanced"; color: UI.muted; font.pixelSize: 12; font.weight: Font.DemiBold }
            }
        }
        FocusRing {
            shown: disclosure.visualFocus
            shapeRadius: 4
        }
    }
    ColumnLayout {
        objectName: "advancedActions"
        visible: section.screen.showAdvancedActions
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        ActionButton {
            text: "Run Doctor"; symbol: "stethoscope"; tint: UI.orange
            onClicked: section.screen.viewModel.runDoctor()
        }
        ActionButton {
            objectName: "stopGateway"
            text: "Stop Gateway"; symbol: "stop.fill"; tint: UI.red
            onClicked: section.screen.viewModel.stopGateway()
        }
        GatewayProgressLine {
            objectName: "stopProgress"
            progress: section.screen.viewModel.gatewayProgress
            actions: ["stop"]
        }
        ActionButton {
            objectName: "installGatewayService"
            text: "Install Gateway Service"; symbol: "arrow.down.circle.fill"; tint: UI.accent
            onClicked: section.screen.viewModel.installGatewayService()
        }
        GatewayProgressLine {
            objectName: "installProgress"
            progress: section.screen.viewModel.gatewayProgress
            actions: ["install"]
        }
        ActionButton {
            objectName: "fixAuth"
            text: "Fix Auth"; symbol: "key.fill"; tint: UI.red
            onClicked: section.screen.fixAuth()
        }
        ActionButton {
            text: "View Config"; symbol: "doc.text"; tint: UI.gray
            onClicked: section.screen.viewModel.viewConfig()
        }
        ActionButton {
            text: "Open Workspace"; symbol: "folder"; tint: UI.gray
            onClicked: section.screen.viewModel.openWorkspace()
        }
        ActionButton {
            text: "Update OpenClaw"; symbol: "arrow.down.circle"; tint: UI.accent
            onClicked: section.screen.viewModel.updateOpenClaw()
        }
    }
}
