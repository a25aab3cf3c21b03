import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// One row of the discussions panel: a project's header, its brief or the brief's editor, a
// discussion, the empty project's hint, or the heading over the discussions in no project. Every
// row of a project is a drop target that files a dragged discussion into it; the heading takes one
// out of its project.
Item {
    id: sidebarRow

    required property int index
    required property string kind
    required property string itemID
    required property string title
    required property int count
    required property bool expanded
    required property bool selected
    required property string projectID
    required property string icon
    required property string colorRole
    required property bool editing
    required property string detail
    required property ChatSidebarModel sidebar

    readonly property bool dropTarget: kind !== "session" || projectID !== ""

    implicitHeight: content.item ? content.item.implicitHeight + (kind === "heading" ? 8 : 2) : 0

    Loader {
        id: content

        // Width only: each row's content keeps its own height.
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: item ? item.implicitHeight : 0
        anchors.leftMargin: sidebarRow.kind === "session" && sidebarRow.projectID !== "" ? 12 : 0
        anchors.topMargin: sidebarRow.kind === "heading" ? 4 : 1
        sourceComponent: sidebarRow.kind === "project" ? projectHeader
                       : sidebarRow.kind === "editor" ? projectEditor
                       : sidebarRow.kind === "session" ? sessionRow : note
    }

    Component {
        id: projectHeader
        ChatProjectHeader {
            row: sidebarRow.index
            title: sidebarRow.title
            icon: sidebarRow.icon
            tone: UI[sidebarRow.colorRole]
            count: sidebarRow.count
            expanded: sidebarRow.expanded
            editing: sidebarRow.editing
            sidebar: sidebarRow.sidebar
        }
    }
    Component {
        id: projectEditor
        ChatProjectEditor {
            sidebar: sidebarRow.sidebar
        }
    }
    Component {
        id: sessionRow
        ChatSessionRow {
            row: sidebarRow.index
            itemID: sidebarRow.itemID
            title: sidebarRow.title
            detail: sidebarRow.detail
            selected: sidebarRow.selected
            sidebar: sidebarRow.sidebar
        }
    }
    // The heading, the empty project's "Drop chats here" and a project's brief. The text sits in a
    // box of its own width so that its wrapped height settles before the row reads it.
    Component {
        id: note
        Item {
            readonly property int horizontalPadding: sidebarRow.kind === "heading" ? 4 : 12
            readonly property int verticalPadding: sidebarRow.kind === "heading" ? 0 : 4

            implicitHeight: noteText.contentHeight + 2 * verticalPadding
            Text {
                id: noteText

                objectName: "sidebarNote"
                x: parent.horizontalPadding
                y: parent.verticalPadding
                width: parent.width - 2 * parent.horizontalPadding
                text: sidebarRow.title
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
                font.weight: sidebarRow.kind === "heading" ? Font.DemiBold : Font.Normal
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    DropArea {
        anchors.fill: parent
        enabled: sidebarRow.dropTarget
        keys: ["text/plain"]
        onDropped: drop => {
            drop.accepted = sidebarRow.sidebar.drop(drop.text, sidebarRow.projectID)
        }
    }
}
