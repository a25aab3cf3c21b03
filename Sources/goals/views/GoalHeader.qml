import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Goals

// The screen's title with its three goal-level actions: reopen an earlier goal discussion, start a
// new one, and read the native goal again.
RowLayout {
    required property GoalCenterScreenModel screen

    spacing: 14

    GoalIconTile {
        Layout.alignment: Qt.AlignTop
        symbol: "target"
        size: 38
        iconSize: 24
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Text {
            objectName: "screenTitle"
            text: "GOALS"
            color: UI.text
            font.family: UI.roundedFamily
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "Define the output, approve the plan, then let any Local, OAuth, or Cloud model execute it with persistent checkpoints."
            color: UI.muted
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    CompactChatButton {
        id: openExisting

        objectName: "openExistingGoalButton"
        Layout.alignment: Qt.AlignTop
        visible: screen.existingGoalSessions.length > 0
        enabled: screen.sessionChoiceEnabled
        text: "Open Existing Goal"
        symbol: "clock.arrow.circlepath"
        onClicked: sessionMenu.popup(openExisting, 0, openExisting.height)

        ChatMenu {
            id: sessionMenu

            objectName: "existingGoalMenu"
            Instantiator {
                model: screen.existingGoalSessions
                delegate: MenuItem {
                    required property var modelData
                    required property int index
                    text: modelData.title
                    onTriggered: screen.openExistingGoal(index)
                }
                onObjectAdded: (index, item) => sessionMenu.insertItem(index, item)
                onObjectRemoved: (index, item) => sessionMenu.removeItem(item)
            }
        }
    }
    CompactChatButton {
        objectName: "newGoalButton"
        Layout.alignment: Qt.AlignTop
        enabled: screen.sessionChoiceEnabled
        primary: screen.newGoalPrimary
        text: "New Goal"
        symbol: "plus"
        onClicked: screen.newGoal()
    }
    CompactChatButton {
        objectName: "refreshGoalButton"
        Layout.alignment: Qt.AlignTop
        enabled: screen.refreshEnabled
        text: screen.refreshLabel
        symbol: "arrow.clockwise"
        onClicked: screen.refresh()
    }
}
