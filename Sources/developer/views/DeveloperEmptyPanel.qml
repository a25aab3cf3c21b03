import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// An empty state inside a tool panel, as wide as its container.
Rectangle {
    id: box

    required property string message

    Layout.fillWidth: true
    implicitHeight: label.implicitHeight + 24
    radius: 10
    color: UI.cardSoft

    Text {
        id: label

        anchors.fill: parent
        anchors.margins: 12
        text: box.message
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
