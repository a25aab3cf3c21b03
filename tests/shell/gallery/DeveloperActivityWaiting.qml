import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// A developer request a minute in with no tool step yet: the long waiting sentence.
Rectangle {
    implicitWidth: 520
    implicitHeight: 150
    color: UI.bg2

    Component.onCompleted: DeveloperStates.showActivity(InstallerViewModel, 0, 61)

    DeveloperActivityPanel {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
    }
}
