import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// An objective past 8,000 bytes: the large-prompt note under the editor.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "newGoalLarge")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
