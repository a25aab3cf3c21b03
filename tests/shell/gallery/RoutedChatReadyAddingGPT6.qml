import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// A ready router adding the GPT-6 models: "Adding GPT-6…".
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("ready", "sample")

    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: page.chat.isEnablingGPT6 = true

    RoutedChatView {
        anchors.fill: parent
        anchors.margins: 20
        model: page.chat
        refreshesWhenShown: false
    }
}
