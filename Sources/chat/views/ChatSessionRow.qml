import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// One discussion: its title and "N messages • subtitle", on the accent while it is the current
// one. A click selects it; dragging it carries its id as plain text; its menu files it into a
// project or out of one.
Rectangle {
    id: sessionRow

    objectName: "sessionRow"
    required property int row
    required property string itemID
    required property string title
    required property string detail
    required property bool selected
    required property ChatSidebarModel sidebar

    implicitHeight: lines.implicitHeight + 18
    radius: 12
    color: selected ? UI.accent : UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: lines

        x: 10
        y: 9
        width: parent.width - 20
        spacing: 5

        Text {
            objectName: "sessionTitle"
            Layout.fillWidth: true
            text: sessionRow.title
            textFormat: Text.PlainText
            color: sessionRow.selected ? "white" : UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "sessionDetail"
            Layout.fillWidth: true
            text: sessionRow.detail
            textFormat: Text.PlainText
            color: sessionRow.selected ? Qt.rgba(1, 1, 1, 0.75) : UI.muted
            font.pixelSize: 10
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: dragImage
        onClicked: mouseEvent => mouseEvent.button === Qt.RightButton ? sessionMenu.popup()
                                                                      : sessionRow.sidebar.activate(sessionRow.row)
    }

    // What a drag shows: the row in its unselected colours, 220 points wide.
    Rectangle {
        id: dragImage

        width: 220
        height: sessionRow.height
        visible: Drag.active
        radius: 12
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
        Drag.active: mouse.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction
        Drag.mimeData: { "text/plain": sessionRow.itemID }
        Text {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            verticalAlignment: Text.AlignVCenter
            text: sessionRow.title
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }

    ChatMenu {
        id: sessionMenu

        objectName: "sessionMenu"
        // Without projects there is nowhere to move to: the menu holds only "Remove from project".
        Component.onCompleted: if (sessionRow.sidebar.projects().length === 0) takeMenu(0)

        ChatMenu {
            id: moveMenu

            objectName: "moveToProjectMenu"
            title: "Move to project"
            Instantiator {
                model: sessionRow.sidebar.projects()
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    contentItem: Text {
                        leftPadding: 4
                        text: parent.text
                        textFormat: Text.PlainText
                        color: UI.text
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    onTriggered: sessionRow.sidebar.moveSession(sessionRow.row, modelData.id)
                }
                onObjectAdded: (index, item) => moveMenu.insertItem(index, item)
                onObjectRemoved: (index, item) => moveMenu.removeItem(item)
            }
        }
        MenuItem {
            objectName: "removeFromProjectItem"
            text: "Remove from project"
            onTriggered: sessionRow.sidebar.removeSessionFromProject(sessionRow.row)
        }
    }
}
