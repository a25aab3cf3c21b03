import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// A turn being sent: Working now, Model working, the spinners.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1250
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "activeWorking")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
