import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// The question before Fix My Speed.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 900
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
        view.screen.viewModel.fixMySpeed()
    }
}
