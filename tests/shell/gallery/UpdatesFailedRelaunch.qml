import QtQuick
import Quillmere.Shell
import Quillmere.Updates
import Quillmere.ViewTest

// The Updates screen. Started again after an app update that failed and was rolled back.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: UpdatesStates.showFailedRelaunch(InstallerViewModel)

    UpdatesView {
        anchors.fill: parent
        anchors.margins: 20
    }
}
