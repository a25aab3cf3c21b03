import QtQuick
import Quillmere.Shell

// The question before a recovery point is put back, over the dimmed window.
Rectangle {
    implicitWidth: 640
    implicitHeight: 320
    color: UI.bg

    RestoreConfirmationCard {
        anchors.centerIn: parent
        message: "Restore this config snapshot?"
        informativeText: "This restores only the selected OpenClaw profile's configuration, legacy main-agent authentication profile and Quillmere preferences from 12/12/26, 12:30. It is not a full OpenClaw database or workspace restore."
        confirmButton: "Restore Config"
        cancelButton: "Cancel"
    }
}
