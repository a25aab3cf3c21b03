import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// iMessage's panel: two plain inputs, neither required, after OpenClaw refused the save.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showCredentialPanel(InstallerViewModel, "imessage", "failed")

    ChannelCredentialSetupPanel {
        id: panel

        x: 20
        y: 20
        width: 960
        screen: ChannelsScreenModel {
            state: InstallerViewModel.channels
        }
    }
}
