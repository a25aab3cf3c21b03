import QtQuick
import Quillmere.Shell
import Quillmere.Updates
import Quillmere.ViewTest

// The Updates screen. Everything checked and current: prechecks ready, nothing to change, only CHECK and BACK enabled.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: UpdatesStates.showAllCurrent(InstallerViewModel)

    UpdatesView {
        anchors.fill: parent
        anchors.margins: 20
    }
}
