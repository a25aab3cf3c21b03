import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The sign-in sheet: the three steps of the Terminal login, the status and the model it will use,
// and the buttons that start the login, check it or close the sheet.
Rectangle {
    id: sheet

    property OAuthAssistantModel assistant: OAuthAssistantModel {
        state: InstallerViewModel.models
    }

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 48
    color: UI.bg

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            spacing: 12
            Icon {
                objectName: "sheetIcon"
                Layout.alignment: Qt.AlignTop
                symbol: sheet.assistant.sheetIcon
                color: sheet.assistant.connected ? UI.green : UI.accent
                size: 26
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "sheetTitle"
                    text: sheet.assistant.sheetTitle
                    textFormat: Text.PlainText
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 24
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.assistant.sheetSubtitle
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: steps.implicitHeight + 28
            radius: 10
            color: UI.cardSoft
            border.width: 1
            border.color: UI.lineSoft

            ColumnLayout {
                id: steps
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12

                OAuthSheetStep {
                    objectName: "startLoginStep"
                    Layout.fillWidth: true
                    number: 1
                    title: "Start login"
                    detail: "Quillmere opens " + ThisSystem.terminal + " and runs the OpenClaw OAuth login command."
                }
                OAuthSheetStep {
                    Layout.fillWidth: true
                    number: 2
                    title: "Approve in browser"
                    detail: "Finish the ChatGPT/Codex login flow in the browser window."
                }
                OAuthSheetStep {
                    Layout.fillWidth: true
                    number: 3
                    title: "Check connection"
                    detail: "Come back here and verify that OpenClaw saved the OAuth profile."
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "sheetStatus"
                Layout.fillWidth: true
                text: sheet.assistant.status
                textFormat: Text.PlainText
                color: sheet.assistant.connected ? UI.green : UI.orange
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.maximumWidth: 220
                text: sheet.assistant.model
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }

        // The kit's buttons, a little tighter, so that all three fit the sheet's width.
        component SheetButton: CTAButton {
            leftPadding: 16
            rightPadding: 16
            topPadding: 10
            bottomPadding: 10
            font.pixelSize: 14
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SheetButton {
                objectName: "cancelOAuth"
                text: "Cancel"
                onClicked: sheet.assistant.dismiss()
            }
            Item {
                Layout.fillWidth: true
            }
            SheetButton {
                objectName: "checkConnection"
                text: "Check connection"
                onClicked: sheet.assistant.checkConnection()
            }
            SheetButton {
                objectName: "oauthPrimary"
                text: sheet.assistant.primaryLabel
                primary: true
                onClicked: sheet.assistant.primaryAction()
            }
        }
    }
}
