import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The task board as a new profile sees it: five empty columns, each offering "Add task", and the
// gateway offline with no agent.
Rectangle {
    implicitWidth: 1500
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: KanbanStates.showEmpty(InstallerViewModel)

    KanbanCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
