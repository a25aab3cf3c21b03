import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// Operations while monitoring: the dashboard with twelve heavy processes (ten shown).
Rectangle {
    implicitWidth: 1000
    implicitHeight: 2300
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
        view.screen.selectWorkspace(1)
        CommandCenterStates.showMonitoring(view.screen)
    }
}
