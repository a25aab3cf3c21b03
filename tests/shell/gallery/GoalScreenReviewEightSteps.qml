import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// An eight-step draft: the add button is off.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 2300
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "review8")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
