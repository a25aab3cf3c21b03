import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The one-shot card in edit: the date and time, "Location" and the "Runs once at" line, delivery to a chosen Telegram chat with its known destinations.
Rectangle {
    implicitWidth: 760
    implicitHeight: 880
    color: UI.bg2

    Component.onCompleted: KanbanStates.openOneShotEdit(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: implicitHeight
    }
}
