import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// A new card with its automation off: the switch alone in the automation card.
Rectangle {
    implicitWidth: 760
    implicitHeight: 560
    color: UI.bg2

    Component.onCompleted: KanbanStates.openNewCardWithoutAutomation(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: implicitHeight
    }
}
