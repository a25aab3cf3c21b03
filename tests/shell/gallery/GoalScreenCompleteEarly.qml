import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// A goal reported complete with a step open: Repair missing output.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1250
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "completeEarly")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
