import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// The 14-point state mark of one activity step: a small spinner while it runs, a green check
// once it succeeded, a red cross when it failed.
Item {
    id: mark

    required property string stepState

    implicitWidth: 14
    implicitHeight: 14

    WaitingIndicator {
        objectName: "runningMark"
        anchors.centerIn: parent
        width: 14
        height: 14
        visible: mark.stepState === "running"
        running: visible
    }
    Icon {
        objectName: "succeededMark"
        anchors.centerIn: parent
        visible: mark.stepState === "succeeded"
        symbol: "checkmark.circle.fill"
        color: UI.green
        size: 12
    }
    Icon {
        objectName: "failedMark"
        anchors.centerIn: parent
        visible: mark.stepState === "failed"
        symbol: "xmark.circle.fill"
        color: UI.red
        size: 12
    }
}
