import QtQuick
import Quillmere.Shell
import Quillmere.Goals
import Quillmere.ViewTest

// "Clear this goal?", as the window shows it over an active goal.
Rectangle {
    implicitWidth: 520
    implicitHeight: 220
    color: UI.bg2

    GoalCenterModel {
        id: goalModel
    }
    GoalCenterScreenModel {
        id: screenModel
        state: InstallerViewModel.goals
        chat: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
        goal: goalModel
    }
    Component.onCompleted: GoalStates.show(InstallerViewModel, goalModel, "active")

    GoalClearDialog {
        anchors.centerIn: parent
        width: 440
        screen: screenModel
    }
}
