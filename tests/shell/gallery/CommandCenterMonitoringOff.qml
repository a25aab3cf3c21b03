import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// Operations with monitoring off: the opt-in card in the resources panel.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 1900
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
        view.screen.selectWorkspace(1)
    }
}
