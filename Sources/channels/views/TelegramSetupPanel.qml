import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Channels

// Telegram's two steps side by side: save the bot token, then approve the pairing code, with the
// status of the last action. While one runs the buttons wait; the fields stay editable.
Rectangle {
    id: panel

    required property ChannelsScreenModel screen

    implicitHeight: content.implicitHeight + 28
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.24)

    component StepTitle: RowLayout {
        id: step

        property string number
        property string title
        property string detail
        property bool first: false

        spacing: 8
        Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: step.first ? UI.accent : UI.card
            border.width: step.first ? 0 : 1
            border.color: UI.lineSoft
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: step.number
                color: step.first ? "white" : UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: step.title
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: step.detail
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                symbol: "paperplane.fill"
                size: 14
            }
            Text {
                text: "Telegram setup"
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            WaitingIndicator {
                objectName: "telegramSpinner"
                visible: InstallerViewModel.channels.telegramSetupIsRunning
                running: visible
                implicitWidth: 24
                implicitHeight: 24
                scale: 0.75
            }
            CompactChatButton {
                objectName: "telegramCancelButton"
                text: "Cancel"
                enabled: !InstallerViewModel.channels.telegramSetupIsRunning
                onClicked: InstallerViewModel.channels.cancelTelegramSetup()
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 260
                Layout.alignment: Qt.AlignTop
                spacing: 8
                StepTitle {
                    Layout.fillWidth: true
                    first: true
                    number: "1"
                    title: "Save bot token"
                    detail: "Paste the @BotFather token once. Quillmere restarts the gateway after saving it."
                }
                AgentTextInput {
                    objectName: "telegramTokenField"
                    Layout.fillWidth: true
                    padding: 10
                    echoMode: TextInput.Password
                    placeholderText: "Paste token from @BotFather"
                    text: InstallerViewModel.channels.telegramSetupToken
                    onTextEdited: InstallerViewModel.channels.telegramSetupToken = text
                }
                CTAButton {
                    objectName: "telegramSaveButton"
                    primary: true
                    text: "1 Save token + restart"
                    enabled: !InstallerViewModel.channels.telegramSetupIsRunning
                    onClicked: InstallerViewModel.channels.saveTelegramBotToken()
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 220
                Layout.alignment: Qt.AlignTop
                spacing: 8
                StepTitle {
                    Layout.fillWidth: true
                    number: "2"
                    title: "Approve Telegram user"
                    detail: "After Step 1, send /start to the bot, then paste the fresh pairing code here."
                }
                AgentTextInput {
                    objectName: "telegramCodeField"
                    Layout.fillWidth: true
                    padding: 10
                    placeholderText: "Code received after /start"
                    text: InstallerViewModel.channels.telegramSetupPairingCode
                    onTextEdited: InstallerViewModel.channels.telegramSetupPairingCode = text
                }
                RowLayout {
                    spacing: 8
                    CTAButton {
                        objectName: "telegramApproveButton"
                        primary: true
                        text: "2 Approve pairing code"
                        enabled: !InstallerViewModel.channels.telegramSetupIsRunning
                        onClicked: InstallerViewModel.channels.approveTelegramPairing()
                    }
                    CTAButton {
                        objectName: "telegramCheckButton"
                        text: "Check"
                        enabled: !InstallerViewModel.channels.telegramSetupIsRunning
                        onClicked: InstallerViewModel.channels.restartTelegramAndRefresh()
                    }
                }
            }
        }
        Text {
            objectName: "telegramStatus"
            Layout.fillWidth: true
            text: panel.screen.telegramStatusText
            textFormat: Text.PlainText
            color: panel.screen.telegramStatusIsFailure ? UI.red : UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }
}
