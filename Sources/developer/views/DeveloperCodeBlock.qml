import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Lines for the user to read and type, monospaced and wrapped; nothing to select or copy.
Rectangle {
    id: block

    required property string text

    Layout.fillWidth: true
    implicitHeight: label.implicitHeight + 22
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.3)
    border.width: 1
    border.color: UI.lineSoft

    Text {
        id: label

        objectName: "codeText"
        anchors.fill: parent
        anchors.margins: 11
        text: block.text
        textFormat: Text.PlainText
        color: UI.text
        font.family: "monospace"
        font.pixelSize: 12
        wrapMode: Text.WrapAnywhere
    }
}
