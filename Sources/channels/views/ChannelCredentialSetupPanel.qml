import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Channels

// The card in which one channel kind is connected: its profile's inputs, save, Check and Cancel,
// and the status of the last action. While work runs the inputs stay editable; the running save
// works on its own copy.
Rectangle {
    id: panel

    required property ChannelsScreenModel screen

    implicitHeight: content.implicitHeight + 28
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.24)

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                symbol: InstallerViewModel.channels.channelCredentialIcon
                size: 14
            }
            Text {
                objectName: "credentialTitle"
                text: panel.screen.credentialTitle
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            WaitingIndicator {
                objectName: "credentialSpinner"
                visible: InstallerViewModel.channels.channelCredentialIsRunning
                running: visible
                implicitWidth: 24
                implicitHeight: 24
                scale: 0.75
            }
            CompactChatButton {
                objectName: "credentialCancelButton"
                text: "Cancel"
                enabled: !InstallerViewModel.channels.channelCredentialIsRunning
                onClicked: InstallerViewModel.channels.cancelChannelCredentialSetup()
            }
        }
        Text {
            Layout.fillWidth: true
            text: panel.screen.credentialSubtitle
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        GridLayout {
            id: grid

            objectName: "credentialGrid"
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 10
            columnSpacing: 10

            ChannelSetupPlainField {
                objectName: "accountField"
                title: "Account ID"
                text: InstallerViewModel.channels.channelCredentialAccount
                placeholder: "default"
                onEdited: text => InstallerViewModel.channels.channelCredentialAccount = text
            }
            ChannelSetupPlainField {
                objectName: "displayNameField"
                title: "Display name"
                text: InstallerViewModel.channels.channelCredentialDisplayName
                placeholder: InstallerViewModel.channels.channelCredentialLabel
                onEdited: text => InstallerViewModel.channels.channelCredentialDisplayName = text
            }
            Repeater {
                model: panel.screen.credentialFields
                delegate: ChannelSetupCredentialField {
                    required property var modelData
                    objectName: "credentialField_" + modelData.id
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 220
                    label: modelData.label
                    placeholder: modelData.placeholder
                    secure: modelData.secure
                    required: modelData.required
                    help: modelData.help
                    text: panel.screen.credentialValue(modelData.id, panel.screen.credentialValuesRevision)
                    onEdited: text => panel.screen.setCredentialValue(modelData.id, text)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            CTAButton {
                objectName: "credentialSaveButton"
                primary: true
                text: panel.screen.credentialPrimaryButton
                enabled: panel.screen.credentialAvailable && !InstallerViewModel.channels.channelCredentialIsRunning
                onClicked: InstallerViewModel.channels.saveChannelCredentialSetup()
            }
            CTAButton {
                objectName: "credentialCheckButton"
                text: "Check"
                enabled: !InstallerViewModel.channels.channelCredentialIsRunning
                onClicked: InstallerViewModel.channels.checkChannelCredentialStatus()
            }
            Item {
                Layout.fillWidth: true
            }
        }
        Text {
            objectName: "credentialStatus"
            Layout.fillWidth: true
            text: panel.screen.credentialStatusText
            textFormat: Text.PlainText
            color: panel.screen.credentialStatusIsFailure ? UI.red : UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
        }
    }

    // A captioned plain input, in the same cell as a credential input.
    component ChannelSetupPlainField: ChannelSetupCredentialField {
        property string title

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.minimumWidth: 220
        label: title
    }
}
