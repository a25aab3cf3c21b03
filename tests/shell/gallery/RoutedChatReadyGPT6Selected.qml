import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// A ready router mapped to the three GPT-6 models: "GPT-6 selected".
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("readyGPT6", "gpt6")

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
