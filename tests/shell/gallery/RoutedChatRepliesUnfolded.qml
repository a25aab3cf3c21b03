import QtQuick
import Quillmere.Shell
import Quillmere.RoutedChat
import Quillmere.ViewTest

// The sample conversation after "Show full reply": the 1,601-character reply in full with
// "Show less"; the 30-line reply stays cut after 18 lines and offers no button.
Rectangle {
    implicitWidth: 900
    implicitHeight: 1500
    color: UI.bg2

    ListView {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        model: RoutedChatStates.chat("turns", "sample").turns
        delegate: RoutedTurnCard {
            width: ListView.view.width
            expanded: replyIsLong
        }
    }
}
