import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The Models screen in the Local LLM mode, before the first runtime snapshot, as the screen area
// shows it (without its refresh).
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1760
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Local
        InstallerViewModel.localModels.localLMStudioModels = ["qwen/qwen3-coder-30b", "google/gemma-3-12b", "openai/gpt-oss-20b"]
        InstallerViewModel.localModels.selectedLocalLMStudioModel = "qwen/qwen3-coder-30b"
        InstallerViewModel.localModels.activeLocalLMStudioModel = "qwen/qwen3-coder-30b"
        InstallerViewModel.models.modelsApplyStatus = ""
        InstallerViewModel.core.openclawInstalledVersion = "Not installed"
    }

    ModelsCenter {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
