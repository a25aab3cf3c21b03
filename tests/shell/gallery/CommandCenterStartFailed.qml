import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// The Overview after a gateway start that failed, with its reason.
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
        CommandCenterStates.showStartFailed(view.screen)
    }
}
