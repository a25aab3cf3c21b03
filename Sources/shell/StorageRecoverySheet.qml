import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The storage recovery sheet: free space against the repair estimate, the npm download cache with
// its one clean-up, the runtime backups (shown, never deleted) and the failure text.
Rectangle {
    id: sheet

    required property StorageRecoveryModel model
    property string diagnostic: ""
    signal retry()
    signal dismiss()

    implicitWidth: 620
    implicitHeight: 520
    color: UI.bg

    Text {
        anchors.fill: parent
        anchors.margins: 24
        text: "Storage Recovery"
        color: UI.text
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
}
