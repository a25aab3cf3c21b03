import QtQuick
import Quillmere.Shell

// An editor's error under its form, in red on a pale red; present only while there is one.
Rectangle {
    id: banner

    property string text

    visible: text !== ""
    implicitHeight: errorText.implicitHeight + 20
    radius: 8
    color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.10)

    Text {
        id: errorText

        objectName: "editorError"
        anchors.fill: parent
        anchors.margins: 10
        text: banner.text
        textFormat: Text.PlainText
        color: UI.red
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
