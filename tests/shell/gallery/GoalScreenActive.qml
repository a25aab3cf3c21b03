import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// An active native goal with an approved plan, the run not started.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1250
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "active")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
