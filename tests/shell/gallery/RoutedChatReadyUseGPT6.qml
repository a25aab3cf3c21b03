import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// A ready router with the GPT-6 models listed and another map: "Use GPT-6 routing".
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("readyGPT6", "sample")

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
