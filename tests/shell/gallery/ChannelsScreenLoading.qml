import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// The Channels screen over the seeded kinds while the first inventory runs.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: {
        ChannelsStates.showSeededChannels(InstallerViewModel)
        InstallerViewModel.channels.channelsIsLoading = true
        InstallerViewModel.channels.channelsStatus = "Checking channels..."
        InstallerViewModel.channels.channelSetupLogs = "Running channel inventory..."
    }

    ChannelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
