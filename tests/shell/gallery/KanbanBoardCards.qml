import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The task board with cards in every column: a run in flight, a job change in flight, a receipt of
// each outcome, automation on and off, a one-shot time, a channel delivery and a missing agent.
Rectangle {
    implicitWidth: 1500
    implicitHeight: 1250
    color: UI.bg2

    Component.onCompleted: KanbanStates.showCards(InstallerViewModel)

    KanbanCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
