import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// The Channels screen before any inventory: the 22 seeded kinds, "Not loaded".
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: {
        ChannelsStates.showSeededChannels(InstallerViewModel)
    }

    ChannelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
