import QtQuick
import Quillmere.Shell
import Quillmere.Updates
import Quillmere.ViewTest

// The Updates screen. Before the first version check has answered: every version and status reads "Checking...".
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: UpdatesStates.showChecking(InstallerViewModel)

    UpdatesView {
        anchors.fill: parent
        anchors.margins: 20
    }
}
