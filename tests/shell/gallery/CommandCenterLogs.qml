import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// Operations on the Logs tab: the log at its cap of 500, every level among its newest lines.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 2400
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
        CommandCenterStates.fillLog(view.screen)
        view.screen.selectWorkspace(1)
        view.screen.selectRightTab(0)
    }
}
