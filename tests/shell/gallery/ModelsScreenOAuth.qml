import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The Models screen in the OAuth LLM mode, before the first runtime snapshot, as the screen area
// shows it (without its refresh).
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1760
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.OAuth
        InstallerViewModel.models.modelsApplyStatus = ""
        InstallerViewModel.core.openclawInstalledVersion = "2026.8.12"
    }

    ModelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
