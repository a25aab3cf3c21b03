import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The one-shot card's editor in a window lower than the sheet: the form scrolls between the header and the footer, whose button stays in view.
Rectangle {
    implicitWidth: 760
    implicitHeight: 520
    color: UI.bg2

    Component.onCompleted: KanbanStates.openOneShotEdit(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: 480
    }
}
