import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// The Channels screen after a run: a connected, a running, a configured, an installed and an absent
// channel, with an error line, probes OK and failed, a last activity and several accounts, while a
// repair of Discord runs.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: {
        ChannelsStates.showSeededChannels(InstallerViewModel)
        ChannelsStates.showChannelsAfterARun(InstallerViewModel)
        InstallerViewModel.channels.channelActionInProgress = "repair:discord"
    }

    ChannelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
