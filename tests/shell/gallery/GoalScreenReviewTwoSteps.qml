import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// A two-step draft ready for approval: remove is off.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1350
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "review2")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
