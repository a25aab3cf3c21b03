import QtQuick
import Quillmere.Shell
import Quillmere.Channels
import Quillmere.ViewTest

// Telegram's panel as Connect opens it before a token is saved: both steps, nothing running.
Rectangle {
    implicitWidth: 1000
    implicitHeight: panel.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: ChannelsStates.showTelegramPanel(InstallerViewModel, "idle")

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
