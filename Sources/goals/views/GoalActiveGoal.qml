import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The native goal: its status, tokens, objective and age, and the controls that drive it. The
// outline takes the status colour.
Rectangle {
    id: panel

    required property GoalCenterScreenModel screen
    readonly property color tint: UI[screen.statusColor]

    implicitHeight: column.implicitHeight + 32
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    spacing: 8
                    WaitingIndicator {
                        visible: panel.screen.working
                        running: visible
                        Layout.preferredWidth: 14
                        Layout.preferredHeight: 14
                    }
                    ButtonLabel {
                        objectName: "goalStatusBadge"
                        text: panel.screen.statusBadgeText
                        symbol: panel.screen.working ? "" : panel.screen.statusBadgeSymbol
                        color: panel.screen.working ? UI.green : panel.tint
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "goalTokenFigure"
                        textFormat: Text.PlainText
                        text: panel.screen.tokenFigure
                        color: UI.muted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    objectName: "goalObjective"
                    Layout.fillWidth: true
                    text: panel.screen.goalObjective
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
            }
            Text {
                objectName: "goalAge"
                textFormat: Text.PlainText
                text: panel.screen.ageText
                color: UI.muted
                font.pixelSize: 11
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                objectName: "runningPill"
                visible: panel.screen.runGroup === "runningPill"
                implicitWidth: pillLabel.implicitWidth + 24
                implicitHeight: 34
                radius: 7
                color: Qt.rgba(UI.green.r, UI.green.g, UI.green.b, 0.10)
                ButtonLabel {
                    id: pillLabel

                    anchors.centerIn: parent
                    text: panel.screen.pillText
                    symbol: panel.screen.pillSymbol
                    color: UI.green
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            CTAButton {
                objectName: "runContinuouslyButton"
                visible: panel.screen.runGroup === "runAndPause"
                primary: true
                enabled: panel.screen.runEnabled
                text: "Run continuously"
                symbol: "repeat"
                onClicked: panel.screen.runContinuously()
            }
            CompactChatButton {
                objectName: "pauseButton"
                visible: panel.screen.pauseText !== ""
                enabled: !panel.screen.goal.isBusy
                text: panel.screen.pauseText
                symbol: "pause.fill"
                onClicked: panel.screen.pause()
            }
            CTAButton {
                objectName: "resumeButton"
                visible: panel.screen.runGroup === "resume"
                primary: true
                enabled: panel.screen.runEnabled
                text: panel.screen.resumeText
                symbol: "play.fill"
                onClicked: panel.screen.resumeContinuously()
            }
            CompactChatButton {
                objectName: "completeButton"
                visible: panel.screen.showsComplete
                enabled: !panel.screen.goal.isBusy
                text: "Complete"
                symbol: "checkmark.circle"
                onClicked: panel.screen.complete()
            }
            Item { Layout.fillWidth: true }
            CompactChatButton {
                objectName: "clearButton"
                enabled: !panel.screen.goal.isBusy
                text: "Clear"
                symbol: "trash"
                onClicked: panel.screen.requestClear()
            }
        }
        GoalStatusText {
            Layout.fillWidth: true
            screen: panel.screen
        }
    }
}
