import QtQuick
import Quillmere.Shell
import Quillmere.Install

// "Dangerous" on a red capsule: an uninstall item that removes the user's setup or data.
Rectangle {
    implicitWidth: word.implicitWidth + 12
    implicitHeight: word.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.12)
    Text {
        id: word
        anchors.centerIn: parent
        text: "Dangerous"
        color: UI.red
        font.pixelSize: 9
        font.weight: Font.DemiBold
    }
}
