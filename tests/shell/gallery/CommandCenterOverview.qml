import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.ViewTest

// The Control Center as it opens: Overview, the placeholder snapshot, no health check yet.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 1500
    color: UI.bg2

    AdvancedCommandCenterView {
        id: view
        anchors.fill: parent
        anchors.margins: 20
        appViewModel: InstallerViewModel
    }

    Component.onCompleted: {
    }
}
