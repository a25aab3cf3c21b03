import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Help before the first capture lands: the status panel's placeholder and the guide in three
// columns.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: HomeStates.showChecking(InstallerViewModel)

    HelpScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
        helpTab: "Step by step"
    }
}
