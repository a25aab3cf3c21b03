import QtQuick
import Quillmere.Shell

// A screen's status as a capsule in its header: in the accent while the screen's list loads. Drawn
// also when the text is empty.
Rectangle {
    id: pill

    property string text
    property bool loading: false

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12
    radius: height / 2
    color: UI.cardSoft

    Text {
        id: label

        objectName: "statusPillText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: pill.text
        color: pill.loading ? UI.accent : UI.muted
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
