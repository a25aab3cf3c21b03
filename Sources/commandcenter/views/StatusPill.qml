import QtQuick
import Quillmere.Shell
import Quillmere.CommandCenter

// A short status word on a capsule of the card colour.
Rectangle {
    property alias text: label.text
    property alias textColor: label.color

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: UI.card

    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
}
