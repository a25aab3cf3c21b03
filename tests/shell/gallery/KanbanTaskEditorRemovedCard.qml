import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// Saving a card removed meanwhile: the error under the form, the sheet still open.
Rectangle {
    implicitWidth: 760
    implicitHeight: 800
    color: UI.bg2

    Component.onCompleted: KanbanStates.openEditOfRemovedCard(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: implicitHeight
    }
}
