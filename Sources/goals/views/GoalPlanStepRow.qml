import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// One step of a draft plan: its number, its three fields and the buttons that move and remove it.
Rectangle {
    id: row

    required property GoalCenterScreenModel screen
    required property string stepID
    required property int number
    required property string title
    required property string outcome
    required property string criteria
    required property bool canMoveUp
    required property bool canMoveDown
    required property bool canRemove

    implicitHeight: content.implicitHeight + 24
    radius: 8
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    component StepButton: ToolButton {
        property string symbol
        property string tip

        implicitWidth: 24
        implicitHeight: 22
        opacity: enabled ? 1 : 0.35
        ToolTip.text: tip
        ToolTip.visible: hovered
        ToolTip.delay: 500
        Accessible.name: tip
        contentItem: Icon {
            symbol: parent.symbol
            color: UI.muted
            size: 12
        }
        background: null
        FocusRing {
            shown: parent.visualFocus
            shapeRadius: 4
        }
    }

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        GoalIconTile {
            Layout.alignment: Qt.AlignTop
            label: String(row.number)
            size: 26
            radius: 13
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 7
            GoalTextField {
                objectName: "stepTitleField"
                Layout.fillWidth: true
                padding: 2
                background: null
                font.weight: Font.DemiBold
                placeholderText: "Step title"
                text: row.title
                onTextEdited: row.screen.writePlanStepTextBinding(row.stepID, "title", text)
            }
            GoalTextField {
                objectName: "stepOutcomeField"
                Layout.fillWidth: true
                padding: 2
                background: null
                color: UI.muted
                font.pixelSize: 11
                placeholderText: "Concrete outcome"
                text: row.outcome
                onTextEdited: row.screen.writePlanStepTextBinding(row.stepID, "outcome", text)
            }
            GoalCriteriaField {
                objectName: "stepCriteriaField"
                Layout.fillWidth: true
                placeholderText: "Done when..."
                canonical: row.criteria
                onEdited: value => row.screen.writePlanStepCriteriaBinding(row.stepID, value)
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            StepButton {
                objectName: "moveUpButton"
                symbol: "chevron.up"
                tip: "Move up"
                enabled: row.canMoveUp
                onClicked: row.screen.moveStep(row.stepID, -1)
            }
            StepButton {
                objectName: "moveDownButton"
                symbol: "chevron.down"
                tip: "Move down"
                enabled: row.canMoveDown
                onClicked: row.screen.moveStep(row.stepID, 1)
            }
            StepButton {
                objectName: "removeStepButton"
                symbol: "trash"
                tip: "Remove step"
                enabled: row.canRemove
                onClicked: row.screen.removeStep(row.stepID)
            }
        }
    }
}
