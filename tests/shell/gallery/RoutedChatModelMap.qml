import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// The routing configuration with its model map opened: the three pickers on the listed models.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 300
    color: UI.bg2

    RoutedConfiguration {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        mapOpen: true
        screen: RoutedChatScreenModel {
            chat: RoutedChatStates.chat("ready", "sample")
        }
    }
}
