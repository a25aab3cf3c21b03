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
        InstallerViewModel.channels.showTelegramSetupPanel = true
        InstallerViewModel.channels.telegramSetupStatus = "Telegram pairing failed: code expired"
        InstallerViewModel.channels.showChannelCredentialPanel = true
        InstallerViewModel.channels.channelCredentialID = "discord"
        InstallerViewModel.channels.channelCredentialLabel = "Discord"
        InstallerViewModel.channels.channelCredentialIcon = "gamecontroller.fill"
        InstallerViewModel.channels.channelCredentialStatus = "Missing Bot token."
        InstallerViewModel.channels.channelSetupLogs = "Running channel inventory...\nChannel inventory refreshed."
    }

    ChannelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
