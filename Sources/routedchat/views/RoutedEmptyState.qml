import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The conversation area before the first turn: how to test the routing.
ColumnLayout {
    spacing: 8

    Item {
        implicitHeight: 14
    }
    Text {
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.fillWidth: true
        text: "Test the routing before sending"
        wrapMode: Text.Wrap
        color: UI.text
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    Text {
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: "Try a short translation, a multi-step analysis, then a coding request. Preview runs only the local router; Send also calls the chat model you mapped to that route."
        wrapMode: Text.Wrap
        color: UI.muted
        font.pixelSize: 13
    }
}
