import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Help on the health commands in a narrow window before any run: "No diagnostic run yet.", no
// status, three recommendations and the guide's grid at one column's worth of topic room.
Rectangle {
    implicitWidth: 900
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        HomeStates.showAttention(InstallerViewModel, 3)
        InstallerViewModel.recovery.recoveryStatus = ""
        InstallerViewModel.core.healthLogs = ""
    }

    HelpScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
        helpTab: "Health commands"
    }
}
