import QtQuick
import Quillmere.Home
import Quillmere.Shell

// One readiness check: a green check or an orange exclamation with its title, on a pill.
Rectangle {
    id: chip

    required property string title
    required property bool ok

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 14
    radius: height / 2
    color: UI.card

    // The title holds its icon before it.
    Text {
        id: label
        anchors.centerIn: parent
        leftPadding: 11 + 5
        textFormat: Text.PlainText
        text: chip.title
        color: chip.ok ? UI.green : UI.orange
        font.pixelSize: 11
        font.weight: Font.DemiBold

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
            color: chip.ok ? UI.green : UI.orange
            size: 11
        }
    }
}
