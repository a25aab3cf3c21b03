import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The Goals screen: one scrolling card of the header, the workspace and runtime, the section of the
// goal's stage and the latest progress. It keeps no goal state: the goal model is handed in, the
// screen model follows the goals controller and the chat and model choice controllers beside it,
// and derives everything shown from them.
Rectangle {
    id: center

    required property GoalCenterModel goal
    // Whether coming into view restores the selection and reads the goal (the galleries show the
    // screen as it is).
    property bool loadsWhenShown: true
    readonly property GoalCenterScreenModel screen: GoalCenterScreenModel {
        state: InstallerViewModel.goals
        chat: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
        goal: center.goal
    }

    implicitWidth: 1000
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: if (loadsWhenShown) screen.shown()
    Component.onDestruction: screen.hidden()

    ScrollView {
        id: scroll

        objectName: "goalScroll"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroll.availableWidth - 44
            x: 22
            y: 22
            spacing: 16

            GoalHeader {
                Layout.fillWidth: true
                screen: center.screen
            }
            GoalWorkspaceAndRuntime {
                Layout.fillWidth: true
                screen: center.screen
            }
            GoalSectionCard {
                objectName: "planReviewSection"
                visible: center.screen.stage === "planReview"
                Layout.fillWidth: true
                spacing: 16
                outline: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.35)
                GoalPlanReview {
                    Layout.fillWidth: true
                    screen: center.screen
                }
            }
            Loader {
                objectName: "activeGoalSection"
                Layout.fillWidth: true
                active: center.screen.stage === "activeGoal"
                visible: active
                sourceComponent: GoalActiveGoal {
                    screen: center.screen
                }
            }
            GoalSectionCard {
                objectName: "executionPlanSection"
                visible: center.screen.stage === "activeGoal" && !center.screen.planRequired
                Layout.fillWidth: true
                spacing: 12
                GoalExecutionPlan {
                    Layout.fillWidth: true
                    screen: center.screen
                }
            }
            Loader {
                objectName: "planRequiredSection"
                Layout.fillWidth: true
                active: center.screen.stage === "activeGoal" && center.screen.planRequired
                visible: active
                sourceComponent: GoalPlanRequired {
                    screen: center.screen
                }
            }
            GoalSectionCard {
                objectName: "newGoalSection"
                visible: center.screen.stage === "newGoal"
                Layout.fillWidth: true
                spacing: 12
                GoalNewGoalForm {
                    Layout.fillWidth: true
                    screen: center.screen
                }
            }
            GoalLatestProgress {
                objectName: "latestProgressSection"
                Layout.fillWidth: true
                screen: center.screen
            }
            Item { implicitHeight: 6 }
        }
    }

    // "Clear this goal?" while the goal model asks for it; dismissing it clears the flag.
    Popup {
        objectName: "goalClearConfirmation"
        readonly property bool wanted: center.goal.showClearConfirmation
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) center.goal.showClearConfirmation = false
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        background: null
        contentItem: GoalClearDialog {
            objectName: "goalClearDialog"
            screen: center.screen
            onDismissed: center.goal.showClearConfirmation = false
        }
    }
}
