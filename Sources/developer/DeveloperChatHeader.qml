import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The request column's header: its title over the model picker, the sign-in usage, the fresh
// context switch and the chat's status. Only a pick in the picker applies a model.
RowLayout {
    id: header

    required property DeveloperScreenModel workspace

    ColumnLayout {
        spacing: 3
        Text {
            text: "AI Developer"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        MenuPicker {
            objectName: "developerModelPicker"
            Layout.maximumWidth: 260
            Layout.preferredWidth: 220
            Accessible.name: "Developer model"
            model: header.workspace.chatModelChoices
            textRole: "displayName"
            currentIndex: header.workspace.chatModelIndex
            onActivated: index => header.workspace.chooseChatModel(index)
            Component.onCompleted: header.workspace.chatModelPickerShown()
        }
    }
    Item {
        Layout.fillWidth: true
    }
    OAuthUsagePill {}
    Switch {
        id: freshContext

        objectName: "freshContextSwitch"
        checked: InstallerViewModel.developerFreshContextEnabled
        onToggled: InstallerViewModel.developerFreshContextEnabled = checked
        ToolTip.text: "Use a fresh OpenClaw runtime session for each AI Developer request. This keeps replies fast by avoiding old transcript bloat."
        ToolTip.visible: hovered
        ToolTip.delay: 500
        text: "Fast context"
        font.pixelSize: 11
        font.weight: Font.DemiBold
        contentItem: Text {
            leftPadding: freshContext.indicator.width + freshContext.spacing
            text: freshContext.text
            font: freshContext.font
            color: UI.muted
            verticalAlignment: Text.AlignVCenter
        }
    }
    RowLayout {
        objectName: "developerChatStatus"
        spacing: 4
        Icon {
            symbol: header.workspace.statusIdle ? "checkmark.circle.fill" : "circle.fill"
            color: header.workspace.statusIdle ? UI.green : UI.accent
            size: 11
        }
        Text {
            Layout.maximumWidth: 160
            text: InstallerViewModel.chatStatus
            textFormat: Text.PlainText
            color: header.workspace.statusIdle ? UI.green : UI.accent
            font.pixelSize: 11
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
