import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// What OpenClaw's Decision models are, that choosing the chat model per prompt is Routed Chat's
// job, and three steps to use them: update OpenClaw, choose where the model runs, enable it.
Rectangle {
    id: guide

    required property ModelsScreenModel screen

    implicitHeight: column.implicitHeight + 28
    implicitWidth: 640
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                Layout.alignment: Qt.AlignBaseline
                text: "Decision models"
                color: UI.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: "OpenClaw 2026.9.6+"
                color: UI.accent
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            DocsLink {
                text: "How it works"
                path: "/concepts/decision-models"
            }
        }
        Text {
            Layout.fillWidth: true
            text: "A Decision model evaluates supplied evidence against a rubric and returns a choice, score, or yes/no probability. For example, it can classify a support request as billing or technical."
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: question.implicitHeight + 22
            radius: 10
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft

            ColumnLayout {
                id: question

                anchors.fill: parent
                anchors.margins: 11
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    text: "Can a Decision model choose the chat model for each prompt?"
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: "OpenClaw does not do this automatically. Quillmere's separate Routed Chat beta calls a small ONNX Decision model on " + ThisSystem.machine + ", applies a conservative local routing policy, and requests the chosen chat model for each turn. Your normal Fast, Deep, Local, and Cloud modes remain direct user choices."
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                }
                CTAButton {
                    objectName: "tryRoutedChat"
                    Layout.topMargin: 4
                    text: "Try Routed Chat · BETA"
                    onClicked: InstallerViewModel.core.screen = Navigation.RoutedChat
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            DecisionSetupStep {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                number: "1"
                title: "Update OpenClaw"
                detail: guide.screen.decisionUpdateDetail

                CTAButton {
                    objectName: "openUpdates"
                    text: "Open Updates"
                    onClicked: InstallerViewModel.core.screen = Navigation.Updates
                }
            }
            DecisionSetupStep {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                number: "2"
                title: "Choose where it runs"
                detail: "ONNX runs on " + ThisSystem.machine + ". Jev uses TypeSafe's hosted, billed API. Kev needs a local server."

                DocsLink {
                    text: "ONNX guide"
                    path: "/plugins/onnx"
                }
                DocsLink {
                    text: "TypeSafe / Kev guide"
                    path: "/plugins/typesafe"
                }
            }
            DecisionSetupStep {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                number: "3"
                title: "Enable and select"
                detail: "For general OpenClaw use, follow the provider guide and its separate Decision picker. Routed Chat's Set up button prepares its own local role without changing your default choice."

                CTAButton {
                    objectName: "openOpenClaw"
                    text: "Open OpenClaw"
                    onClicked: guide.screen.openDashboard()
                }
            }
        }
    }
}
