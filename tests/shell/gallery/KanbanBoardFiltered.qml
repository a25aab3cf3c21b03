import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The task board under the "Active" filter with completed tasks hidden: Backlog and Ready show
// "No matching tasks", Done "Completed tasks hidden".
Rectangle {
    implicitWidth: 1500
    implicitHeight: 1100
    color: UI.bg2

    Component.onCompleted: {
        KanbanStates.showCards(InstallerViewModel)
        InstallerViewModel.board.kanbanListFilter = "Active"
        InstallerViewModel.board.kanbanHideCompleted = true
    }

    KanbanCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
