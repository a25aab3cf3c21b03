import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// A new card as "Add task" opens it: the default agent, every day with its presets, delivery to the last used channel.
Rectangle {
    implicitWidth: 760
    implicitHeight: 780
    color: UI.bg2

    Component.onCompleted: KanbanStates.openNewCard(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: implicitHeight
    }
}
