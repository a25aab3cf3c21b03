import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Home with a blocked snapshot (two blocking issues and a warning) and no channels, skills or jobs:
// four next best actions, "Resolve issue", and the gateway offline.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: HomeStates.showBlocked(InstallerViewModel)

    HomeScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
    }
}
