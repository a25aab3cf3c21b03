import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// The Routed Chat screen while the router's setup runs.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("settingUp", "none")

    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    RoutedChatView {
        anchors.fill: parent
        anchors.margins: 20
        model: page.chat
        refreshesWhenShown: false
    }
}
