import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// The control centre with ten heavy processes (eight shown), a loaded catalogue, a busy machine and
// an output longer than its box.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 2000
    color: UI.bg2

    Component.onCompleted: HomeStates.showControlCenterLoaded(InstallerViewModel)

    ControlCenterScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
    }
}
