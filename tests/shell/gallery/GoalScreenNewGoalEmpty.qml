import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// A fresh goal form: nothing selected, the picker absent, New Goal primary.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "newGoalEmpty")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
