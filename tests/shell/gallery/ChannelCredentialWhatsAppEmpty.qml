import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// WhatsApp's panel, which asks for no token: only the account and display name, just opened, showing the profile's subtitle.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showCredentialPanel(InstallerViewModel, "whatsapp", "empty")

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
