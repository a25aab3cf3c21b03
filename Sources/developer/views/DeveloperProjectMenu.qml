import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// A project row's menu: rename, icon, colour, reveal, and removal from the list (asked first).
ChatMenu {
    id: menu

    required property DeveloperProjectListModel projects
    required property DeveloperScreenModel workspace
    required property int row
    required property string path

    MenuItem {
        objectName: "renameProject"
        text: "Rename"
        onTriggered: menu.projects.startRename(menu.row)
    }
    MenuSeparator {}
    Instantiator {
        model: menu.projects.iconChoices()
        delegate: MenuItem {
            required property string modelData
            objectName: "projectIcon-" + modelData
            text: modelData
            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: modelData
                    color: UI.text
                    size: 12
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    color: UI.text
                    font.pixelSize: 12
                }
            }
            onTriggered: menu.projects.setIcon(menu.row, modelData)
        }
        onObjectAdded: (index, item) => menu.insertItem(2 + index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    MenuSeparator {}
    Instantiator {
        model: menu.projects.colorChoices()
        delegate: MenuItem {
            required property string modelData
            objectName: "projectColor-" + modelData
            text: menu.projects.colorTitle(modelData)
            onTriggered: menu.projects.setColor(menu.row, modelData)
        }
        // Before the last separator and its two entries.
        onObjectAdded: (index, item) => menu.insertItem(menu.count - 3, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "revealProject"
        text: "Reveal folder"
        onTriggered: menu.workspace.reveal(menu.path)
    }
    MenuItem {
        objectName: "removeProject"
        text: "Remove from list..."
        // Destructive: drawn in red.
        palette.windowText: UI.red
        onTriggered: menu.projects.requestRemove(menu.row)
    }
}
