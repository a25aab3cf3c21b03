import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice
import Quillmere.Developer

// The request column's header: its title beside the chat's status, over the model picker, the
// sign-in usage and the fresh context switch. Two lines, so that the narrowest column holds them
// all and the status is never pushed under the side column. Only a pick in the picker applies a
// model.
ColumnLayout {
    id: header

    required property DeveloperScreenModel workspace

    spacing: 3

    RowLayout {
        spacing: 8
        Text {
            text: "AI Developer"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "developerChatStatus"
            Layout.minimumWidth: 0
            spacing: 4
            Icon {
                symbol: header.workspace.statusIdle ? "checkmark.circle.fill" : "circle.fill"
                color: header.workspace.statusIdle ? UI.green : UI.accent
                size: 11
            }
            Text {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: InstallerViewModel.chat.chatStatus
                textFormat: Text.PlainText
                color: header.workspace.statusIdle ? UI.green : UI.accent
                font.pixelSize: 11
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
    RowLayout {
        spacing: 8
        MenuPicker {
            objectName: "developerModelPicker"
            Layout.fillWidth: true
            Layout.minimumWidth: 100
            Layout.maximumWidth: 260
            Layout.preferredWidth: 220
            Accessible.name: "Developer model"
            model: header.workspace.chatModelChoices
            textRole: "displayName"
            currentIndex: header.workspace.chatModelIndex
            onActivated: index => header.workspace.chooseChatModel(index)
            Component.onCompleted: header.workspace.chatModelPickerShown()
        }
        Item {
            Layout.fillWidth: true
        }
        OAuthUsagePill {}
        Switch {
            id: freshContext

            objectName: "freshContextSwitch"
            checked: InstallerViewModel.developer.developerFreshContextEnabled
            onToggled: InstallerViewModel.developer.developerFreshContextEnabled = checked
            ToolTip.text: "Use a fresh OpenClaw runtime session for each AI Developer request. This keeps replies fast by avoiding old transcript bloat."
            ToolTip.visible: hovered
            ToolTip.delay: 500
            text: "Fast context"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            contentItem: Text {
                leftPadding: freshContext.indicator.width + freshContext.spacing
                textFormat: Text.PlainText
                text: freshContext.text
                font: freshContext.font
                color: UI.muted
                verticalAlignment: Text.AlignVCenter
            }
            FocusRing {
                shown: freshContext.visualFocus
                shapeRadius: 4
            }
        }
    }
}
