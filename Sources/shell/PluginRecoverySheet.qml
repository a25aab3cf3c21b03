import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The plugin permission sheet: the review runs in a terminal, in OpenClaw's own prompt; the second
// step unlocks only once the review's status file shows this review's success receipt.
Rectangle {
    id: sheet

    required property PluginRecoveryModel model
    property string diagnostic: ""
    signal finish()
    signal dismiss()

    implicitWidth: 700
    implicitHeight: 560
    color: UI.bg

    Text {
        anchors.fill: parent
        anchors.margins: 24
        text: "Plugin Permissions"
        color: UI.text
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
}
