import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// Turns answered (short, 30 short lines, 1,601 characters folded, another model), failed and waiting.
Rectangle {
    id: page

    readonly property RoutedChatViewModel chat: RoutedChatStates.chat("turns", "sample")

    implicitWidth: 1100
    implicitHeight: 1900
    color: UI.bg2

    RoutedChatView {
        anchors.fill: parent
        anchors.margins: 20
        model: page.chat
        refreshesWhenShown: false
        focusMode: true
    }
}
