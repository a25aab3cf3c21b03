import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// Operations with the Advanced group open.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 2100
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
        view.screen.selectWorkspace(1)
        view.screen.showAdvancedActions = true
    }
}
