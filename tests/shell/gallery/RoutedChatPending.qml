import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// A send choosing its model: the pending card with the first three lines of the prompt.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("pending", "sample")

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
