import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// An approved plan without steps: Plan complete, 0 / 0, an empty bar.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1100
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "planEmpty")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
