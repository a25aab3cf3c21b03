import QtQuick
import Quillmere.Shell
import Quillmere.Board
import Quillmere.ViewTest

// The weekly card (cron) choosing a channel where none is usable: "No configured channel" alone.
Rectangle {
    implicitWidth: 760
    implicitHeight: 820
    color: UI.bg2

    Component.onCompleted: KanbanStates.openCronEditWithoutChannels(InstallerViewModel)

    KanbanTaskEditorSheet {
        anchors.centerIn: parent
        width: 720
        height: implicitHeight
    }
}
