import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// The form filled in, ready to generate the output and plan.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "newGoalFilled")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
