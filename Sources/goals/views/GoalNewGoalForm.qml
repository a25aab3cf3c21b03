import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Goals

// The new-goal form: the project's name, the complete result wanted and, optionally, the kind of
// output; then the request for the output contract and the proposed plan. Every keystroke goes to
// the goal model as typed.
ColumnLayout {
    id: form

    required property GoalCenterScreenModel screen
    readonly property GoalCenterModel goal: screen.goal

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                text: "New goal"
                color: UI.text
                font.family: UI.roundedFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: "Name the project and describe the result. Quillmere creates its discussion automatically."
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        Text {
            text: "1 Goal · 1 dedicated discussion"
            color: UI.muted
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Project name"
            color: UI.muted
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        GoalTextField {
            objectName: "projectNameField"
            Layout.fillWidth: true
            placeholderText: "For example: Coastal Speed Level"
            text: form.goal.projectName
            onTextEdited: form.goal.projectName = text
        }
    }
    Text {
        text: "Goal objective"
        color: UI.muted
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.minimumHeight: 110
        Layout.preferredHeight: Math.min(170, Math.max(110, objectiveEditor.textArea.implicitHeight + 4))
        radius: 8
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
        LargePromptEditor {
            id: objectiveEditor

            objectName: "objectiveEditor"
            anchors.fill: parent
            anchors.margins: 2
            text: form.goal.objective
            placeholder: "Describe the complete result you want..."
            fontSize: 14
            submits: false
            onEdited: value => form.goal.objective = value
        }
    }
    PromptSizeIndicator {
        objectName: "objectiveSizeNote"
        text: form.goal.objective
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Expected output"
            color: UI.muted
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        GoalTextField {
            objectName: "outputHintField"
            Layout.fillWidth: true
            placeholderText: "Optional preference, for example: a playable browser game or a PDF report"
            text: form.goal.outputHint
            onTextEdited: form.goal.outputHint = text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ButtonLabel {
            text: "Planning does not modify files"
            symbol: "doc.text.magnifyingglass"
            color: UI.muted
            font.pixelSize: 11
        }
        ButtonLabel {
            text: "Execution starts only after your approval"
            symbol: "checkmark.shield"
            color: UI.muted
            font.pixelSize: 11
        }
        Item { Layout.fillWidth: true }
        CTAButton {
            objectName: "generatePlanButton"
            primary: true
            enabled: form.screen.generateEnabled
            text: form.goal.isGeneratingPlan ? "Generating Plan" : "Generate Output & Plan"
            symbol: "wand.and.stars"
            onClicked: form.screen.generatePlan()
        }
    }
    GoalStatusText {
        Layout.fillWidth: true
        screen: form.screen
    }
}
