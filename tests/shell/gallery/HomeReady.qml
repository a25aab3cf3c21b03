import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Home ready on a local model: channels, a skill and a job loaded, usage recorded, activity in
// several sources, and a measured machine under load.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1700
    color: UI.bg2

    Component.onCompleted: {
        HomeStates.showReady(InstallerViewModel)
        HomeStates.showMachineSample(InstallerViewModel, true)
    }

    HomeScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
    }
}
