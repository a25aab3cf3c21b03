import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// Under a native goal that has no plan: it will not be continued until a plan is approved.
Rectangle {
    id: notice

    required property GoalCenterScreenModel screen

    implicitHeight: row.implicitHeight + 32
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(UI.orange.r, UI.orange.g, UI.orange.b, 0.35)

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        GoalIconTile {
            symbol: "list.bullet.clipboard"
            tint: UI.orange
            size: 38
            iconSize: 20
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: "This Goal needs an approved output and plan"
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "Quillmere will not continue an existing Goal blindly. Generate and review the destination and steps first."
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        CTAButton {
            objectName: "generateRequiredPlanButton"
            primary: true
            enabled: notice.screen.planRequiredGenerateEnabled
            text: notice.screen.goal.isGeneratingPlan ? "Generating" : "Generate Plan"
            symbol: "wand.and.stars"
            onClicked: notice.screen.generatePlan()
        }
    }
}
