import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The chat header's view controls: Open Goals, the tools menu, the clean view and the memory panel.
RowLayout {
    id: row

    // The goals side's link, for "Open Goals".
    property ChatGoalLink goalLink: null
    property ChatViewControlsModel controls: ChatViewControlsModel {
        state: InstallerViewModel.chat
        goalLink: row.goalLink
    }

    spacing: 7

    ChatHeaderIconButton {
        objectName: "openGoalsButton"
        symbol: "target"
        help: "Open Goals"
        onClicked: row.controls.openGoals()
    }
    ChatToolsMenu {
        objectName: "toolsMenuButton"
        controls: row.controls
    }
    ChatHeaderIconButton {
        objectName: "cleanViewButton"
        symbol: row.controls.cleanViewIcon
        active: row.controls.cleanView
        help: row.controls.cleanViewTooltip
        onClicked: row.controls.toggleCleanView()
    }
    ChatHeaderIconButton {
        objectName: "memoryPanelButton"
        symbol: "sidebar.right"
        active: row.controls.memoryPanelShown
        help: row.controls.memoryPanelTooltip
        onClicked: row.controls.toggleMemoryPanel()
    }
}
