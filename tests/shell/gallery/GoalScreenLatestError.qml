import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// The newest result an error: the latest progress in red.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1250
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "latestError")

    GoalCenterView {
        anchors.fill: parent
        anchors.margins: 20
        goal: goalModel
        loadsWhenShown: false
    }
}
