import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// One row of the discussions panel: a project's header (a drop target that files a dragged
// discussion into it), a discussion (dragged by its id as plain text), the empty project's hint, or
// the heading over the discussions in no project (a drop target that takes them out).
Rectangle {
    id: row

    required property int index
    required property string kind
    required property string itemID
    required property string title
    required property int count
    required property bool expanded
    required property bool selected
    required property string projectID
    required property ChatSidebarModel sidebar

    readonly property bool dropTarget: kind === "project" || kind === "heading"

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: kind === "heading" ? 24 : 30
    radius: 8
    color: selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.14)
         : dropArea.containsDrag ? UI.card : "transparent"

    MouseArea {
        id: mouse

        anchors.fill: parent
        enabled: row.kind === "session" || row.kind === "project"
        drag.target: row.kind === "session" ? dragItem : null
        onClicked: row.sidebar.activate(row.index)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: row.kind === "session" && row.projectID !== "" ? 18 : 4
        anchors.rightMargin: 4
        spacing: 6

        Icon {
            visible: row.kind === "project"
            symbol: row.expanded ? "chevron.down" : "chevron.right"
            color: UI.muted
            size: 10
        }
        Icon {
            visible: row.kind === "project"
            symbol: "folder"
            color: UI.accent
            size: 11
        }
        Icon {
            visible: row.kind === "session"
            symbol: "bubble.left.fill"
            color: UI.muted
            size: 11
        }
        Text {
            objectName: "sidebarRowTitle"
            Layout.fillWidth: true
            text: row.title
            color: row.kind === "heading" || row.kind === "empty" ? UI.muted : UI.text
            font.pixelSize: row.kind === "heading" || row.kind === "empty" ? 10 : 12
            font.weight: row.kind === "empty" ? Font.Normal : Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            visible: row.kind === "project"
            text: row.count
            color: UI.muted
            font.pixelSize: 10
        }
        AbstractButton {
            objectName: "projectMenu"
            visible: row.kind === "project"
            implicitWidth: 18
            implicitHeight: 18
            Accessible.name: "Project actions"
            onClicked: projectMenu.open()
            contentItem: Icon {
                symbol: "ellipsis"
                color: UI.muted
                size: 11
            }
            Menu {
                id: projectMenu

                MenuItem {
                    objectName: "deleteProjectItem"
                    text: "Delete project"
                    onTriggered: row.sidebar.requestDeleteProject(row.index)
                }
            }
        }
    }

    Item {
        id: dragItem

        width: 220
        height: row.height
        Drag.active: mouse.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction
        Drag.mimeData: { "text/plain": row.itemID }
    }

    DropArea {
        id: dropArea

        anchors.fill: parent
        enabled: row.dropTarget
        keys: ["text/plain"]
        onDropped: drop => {
            drop.accepted = row.sidebar.drop(drop.text, row.kind === "project" ? row.itemID : "")
        }
    }
}
