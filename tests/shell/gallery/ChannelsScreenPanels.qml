import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// The Channels screen over the seeded kinds, with Telegram's panel above the Discord credential
// panel, both after a failure.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1100
    color: UI.bg2

    Component.onCompleted: {
        ChannelsStates.showSeededChannels(InstallerViewModel)
        InstallerViewModel.showTelegramSetupPanel = true
        InstallerViewModel.telegramSetupStatus = "Telegram pairing failed: code expired"
        InstallerViewModel.showChannelCredentialPanel = true
        InstallerViewModel.channelCredentialID = "discord"
        InstallerViewModel.channelCredentialLabel = "Discord"
        InstallerViewModel.channelCredentialIcon = "gamecontroller.fill"
        InstallerViewModel.channelCredentialStatus = "Missing Bot token."
        InstallerViewModel.channelSetupLogs = "Running channel inventory...\nChannel inventory refreshed."
    }

    ChannelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
