import QtQuick
import Quillmere.Shell
import Quillmere.Updates
import Quillmere.ViewTest

// The Updates screen. The release manifest could not be read and OpenClaw's latest version is unknown: status unverified.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: UpdatesStates.showManifestUnavailable(InstallerViewModel)

    UpdatesView {
        anchors.fill: parent
        anchors.margins: 20
    }
}
