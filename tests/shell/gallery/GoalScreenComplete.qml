import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// A finished goal: only Clear, the plan complete with a full bar.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1250
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "complete")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
