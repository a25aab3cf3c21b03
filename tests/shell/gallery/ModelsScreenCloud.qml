import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The Models screen in the Cloud LLM mode, before the first runtime snapshot, as the screen area
// shows it (without its refresh).
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1760
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.models.selectedOpenRouterModel = "openrouter/deepseek/deepseek-v4-flash"
        InstallerViewModel.models.modelsApplyStatus = "Applied openrouter/deepseek/deepseek-v4-flash to OpenClaw."
        InstallerViewModel.core.openclawInstalledVersion = "OpenClaw 2026.9.6 (eb377ac)"
    }

    ModelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
