import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// The route preview under the editor for the draft as typed.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("preview", "sample")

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
