import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// Discord's panel: account, display name and the masked bot token, with values typed while the save runs.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showCredentialPanel(InstallerViewModel, "discord", "saving")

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
