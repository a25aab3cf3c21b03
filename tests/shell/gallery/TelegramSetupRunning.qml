import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// Telegram's panel while the typed token is saved: the spinner turns and every button waits.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showTelegramPanel(InstallerViewModel, "running")

    TelegramSetupPanel {
        id: panel

        x: 20
        y: 20
        width: 960
        screen: ChannelsScreenModel {
            state: InstallerViewModel.channels
        }
    }
}
