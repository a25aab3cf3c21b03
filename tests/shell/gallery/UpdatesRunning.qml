import QtQuick
import Quillmere.Shell
import Quillmere.Updates
import Quillmere.ViewTest

// The Updates screen. The app and the runtime due while an update runs, with a long live log scrolled to its end.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: UpdatesStates.showUpdating(InstallerViewModel)

    UpdatesView {
        anchors.fill: parent
        anchors.margins: 20
    }
}
