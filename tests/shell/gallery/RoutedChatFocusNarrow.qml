import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// Focus view on a narrow window: the summary in two rows.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("turns", "sample")

    implicitWidth: 640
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
