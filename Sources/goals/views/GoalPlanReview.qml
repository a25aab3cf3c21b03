import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The draft plan for review: the expected output and the proposed steps, each field editable, then
// approval or discard. Every accepted edit is stored at once by the goal model.
ColumnLayout {
    id: review

    required property GoalCenterScreenModel screen
    // Each binding reads the plan as it is now; the plan's change is what re-reads them.
    readonly property var plan: screen.goal.plan

    spacing: 16

    function outputField(field) {
        return review.plan, review.screen.planOutputBinding(field)
    }

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            ButtonLabel {
                text: "Review before execution"
                symbol: "checkmark.shield"
                color: UI.text
                font.family: UI.roundedFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: "Confirm exactly what you will receive and how Quillmere will know the Goal is finished."
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: badge.implicitWidth + 18
            implicitHeight: 26
            radius: 13
            color: Qt.rgba(UI.green.r, UI.green.g, UI.green.b, 0.10)
            Text {
                id: badge

                anchors.centerIn: parent
                text: "Execution has not started"
                color: UI.green
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: outputColumn.implicitHeight + 28
        radius: 8
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: outputColumn

            anchors.fill: parent
            anchors.margins: 14
            spacing: 10

            ButtonLabel {
                text: "Expected output"
                symbol: "shippingbox"
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                GoalReviewField {
                    objectName: "outputTypeField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    caption: "Deliverable type"
                    text: review.outputField("type")
                    onEdited: value => review.screen.writePlanOutputBinding("type", value)
                }
                GoalReviewField {
                    objectName: "outputFormatField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    caption: "Format or technology"
                    text: review.outputField("format")
                    onEdited: value => review.screen.writePlanOutputBinding("format", value)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                GoalReviewField {
                    objectName: "outputLocationField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    caption: "Destination"
                    text: review.outputField("location")
                    onEdited: value => review.screen.writePlanOutputBinding("location", value)
                }
                GoalReviewField {
                    objectName: "outputLaunchField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    caption: "How it opens or is delivered"
                    text: review.outputField("launch")
                    onEdited: value => review.screen.writePlanOutputBinding("launch", value)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                Text {
                    text: "Final definition of done"
                    color: UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(90, Math.max(62, criteriaEditor.textArea.implicitHeight))
                    radius: 7
                    color: UI.card
                    border.width: 1
                    border.color: UI.lineSoft
                    GoalCriteriaEditor {
                        id: criteriaEditor

                        objectName: "outputCriteriaEditor"
                        anchors.fill: parent
                        canonical: (review.plan, review.screen.outputCriteriaBinding())
                        onEdited: value => review.screen.writeOutputCriteriaBinding(value)
                    }
                }
                Text {
                    text: "One observable criterion per line."
                    color: UI.muted
                    font.pixelSize: 10
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            ButtonLabel {
                text: "Proposed plan"
                symbol: "list.number"
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "stepCount"
                textFormat: Text.PlainText
                text: review.screen.stepCountText
                color: UI.muted
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            CompactChatButton {
                objectName: "addStepButton"
                symbol: "plus"
                enabled: review.screen.addStepEnabled
                Accessible.name: "Add step"
                ToolTip.text: "Add step"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                onClicked: review.screen.addStep()
            }
        }
        RepeatedRows {
            spacing: 10
            Repeater {
                objectName: "draftStepRows"
                model: review.screen.draftSteps
                delegate: GoalPlanStepRow {
                    width: parent ? parent.width : 0
                    Layout.fillWidth: true
                    screen: review.screen
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            spacing: 4
            ButtonLabel {
                text: "The plan is saved and can be resumed after an interruption"
                symbol: "externaldrive.badge.checkmark"
                color: UI.muted
                font.pixelSize: 11
            }
            ButtonLabel {
                objectName: "approvalIssue"
                visible: review.screen.approvalIssue !== ""
                text: review.screen.approvalIssue
                symbol: "exclamationmark.triangle.fill"
                color: UI.orange
                font.pixelSize: 11
            }
        }
        Item { Layout.fillWidth: true }
        CompactChatButton {
            objectName: "discardPlanButton"
            text: "Discard"
            symbol: "trash"
            onClicked: review.screen.discardDraft()
        }
        CTAButton {
            objectName: "approveButton"
            primary: true
            enabled: review.screen.approveEnabled
            text: "Approve & Start"
            symbol: "play.fill"
            onClicked: review.screen.approveAndStart()
        }
    }
    GoalStatusText {
        Layout.fillWidth: true
        screen: review.screen
    }
}
