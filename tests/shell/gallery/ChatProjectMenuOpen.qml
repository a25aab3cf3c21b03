import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// A project's header in purple with its menu open: edit, the symbols, the colours and delete.
Rectangle {
    implicitWidth: 520
    implicitHeight: 760
    color: UI.bg2

    ChatSidebarModel {
        id: sidebarModel

        state: InstallerViewModel.chat
    }

    Component.onCompleted: {
        if (sidebarModel.projects().length === 0)
            InstallerViewModel.chat.newChatProject()
        InstallerViewModel.chat.cancelEditingChatProject()
        sidebarModel.setProjectColor(0, "purple")
    }
    // The menu opens once the page is in a window.
    onParentChanged: if (parent) menu.open()

    ChatProjectHeader {
        x: 20
        y: 20
        width: 230
        row: 0
        title: "Garden"
        icon: "paintpalette"
        tone: UI.purple
        count: 3
        expanded: true
        editing: false
        sidebar: sidebarModel
    }
    ChatProjectMenu {
        id: menu

        x: 20
        y: 60
        row: 0
        sidebar: sidebarModel
    }
}
