import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.Chat

// A project's menu: edit it, give it one of the fixed symbols or colours, or delete it (after a
// confirmation). It marks neither the current symbol nor the current colour.
ChatMenu {
    id: menu

    required property int row
    required property ChatSidebarModel sidebar

    objectName: "projectMenuItems"

    MenuItem {
        objectName: "editProjectItem"
        text: "Edit project"
        onTriggered: menu.sidebar.beginEditing(menu.row)
    }
    MenuSeparator {}
    Instantiator {
        model: menu.sidebar.projectIcons()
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
            onTriggered: menu.sidebar.setProjectIcon(menu.row, modelData)
        }
        onObjectAdded: (index, item) => menu.insertItem(2 + index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    MenuSeparator {}
    Instantiator {
        model: menu.sidebar.projectColorNames()
        delegate: MenuItem {
            required property string modelData
            objectName: "projectColor-" + modelData
            text: menu.sidebar.projectColorLabel(modelData)
            onTriggered: menu.sidebar.setProjectColor(menu.row, modelData)
        }
        // Before the last separator and "Delete project...", whenever the symbols arrive.
        onObjectAdded: (index, item) => menu.insertItem(menu.count - 2, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "deleteProjectItem"
        text: "Delete project..."
        // Destructive: drawn in red.
        palette.windowText: UI.red
        onTriggered: menu.sidebar.requestDeleteProject(menu.row)
    }
}
