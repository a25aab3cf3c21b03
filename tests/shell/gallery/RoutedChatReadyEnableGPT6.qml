import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// A ready router whose agent lists no GPT-6 models yet: "Enable GPT-6 choices".
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("ready", "sample")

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
