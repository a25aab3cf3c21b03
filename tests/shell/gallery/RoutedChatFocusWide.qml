import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// Focus view on a wide window: the summary in one row above the conversation.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("turns", "sample")

    implicitWidth: 1100
    implicitHeight: 1000
    color: UI.bg2

    RoutedChatView {
        anchors.fill: parent
        anchors.margins: 20
        model: page.chat
        refreshesWhenShown: false
        focusMode: true
    }
}
