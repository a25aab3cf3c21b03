import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Board

// One stage of the board: its header with the number of cards shown, what the stage means, and
// its tiles, built only as they scroll into view; without a visible tile, "Add task" or why not.
Rectangle {
    id: columnView

    required property KanbanColumnModel column
    property KanbanBoardScreenModel screen
    readonly property color tintColor: UI[column.tint]

    objectName: "kanbanColumn_" + column.columnID
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.28)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { symbol: columnView.column.icon; size: 14; color: columnView.tintColor }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: columnView.column.title
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Rectangle {
                implicitWidth: countText.implicitWidth + 14
                implicitHeight: countText.implicitHeight + 6
                radius: height / 2
                color: UI.card
                Text {
                    id: countText
                    objectName: "columnCount"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: columnView.column.count
                    color: UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: columnView.column.description
            color: UI.muted
            font.pixelSize: 10
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        ListView {
            id: tiles
            objectName: "columnCards"
            visible: columnView.column.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
            model: columnView.column.cards
            delegate: KanbanCardTile {
                width: tiles.width
                columnID: columnView.column.columnID
                screen: columnView.screen
            }
        }

        AbstractButton {
            objectName: "addTaskButton"
            visible: columnView.column.count === 0 && columnView.column.emptyAddsTask
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            Accessible.name: "Add task"
            onClicked: columnView.screen.state.beginCreateKanbanCard(columnView.column.columnID)
            contentItem: KanbanEmptyNote { icon: "plus.circle"; text: "Add task"; textSize: 12 }
            background: Rectangle { radius: 10; color: Qt.rgba(UI.card.r, UI.card.g, UI.card.b, 0.55) }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
        Rectangle {
            objectName: "emptyPlaceholder"
            visible: columnView.column.count === 0 && !columnView.column.emptyAddsTask
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            radius: 10
            color: Qt.rgba(UI.card.r, UI.card.g, UI.card.b, 0.45)
            KanbanEmptyNote {
                anchors.fill: parent
                icon: columnView.column.emptyIcon
                text: columnView.column.emptyText
                textSize: 11
            }
        }
        Item {
            visible: columnView.column.count === 0
            Layout.fillHeight: true
        }
    }
}
