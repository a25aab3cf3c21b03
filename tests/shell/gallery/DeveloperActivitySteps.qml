import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// The live activity of a developer request two minutes in: five steps, the newest three shown.
Rectangle {
    implicitWidth: 520
    implicitHeight: 200
    color: UI.bg2

    Component.onCompleted: DeveloperStates.showActivity(InstallerViewModel, 5, 125)

    DeveloperActivityPanel {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
    }
}
