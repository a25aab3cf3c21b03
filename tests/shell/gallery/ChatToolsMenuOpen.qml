import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// The chat header's view controls with the tools menu open, one category hidden.
Rectangle {
    implicitWidth: 560
    implicitHeight: 470
    color: UI.bg2

    ChatViewControlsModel {
        id: controlsModel

        state: InstallerViewModel.chat
    }

    Component.onCompleted: if (!controlsModel.toolsFiltered) controlsModel.toggleTool("browser")
    Component.onDestruction: if (controlsModel.toolsFiltered) controlsModel.toggleAllTools()
    // The menu opens once the page is in a window.
    onParentChanged: if (parent) tools.clicked()

    Row {
        x: 20
        y: 20
        spacing: 7
        ChatToolsMenu {
            id: tools

            controls: controlsModel
        }
    }
}
