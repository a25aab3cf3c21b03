import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// The panel of a kind without a profile of its own (Tlon): a token and an optional URL, after OpenClaw refused the save.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showCredentialPanel(InstallerViewModel, "tlon", "failed")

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
