import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// The chat screen with a local LM Studio model, its setup status and log.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 780
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Local
        InstallerViewModel.localModels.localLMStudioModels = ["qwen/qwen3-8b", "google/gemma-3-12b"]
        InstallerViewModel.localModels.selectedLocalLMStudioModel = "qwen/qwen3-8b"
        InstallerViewModel.localModels.localLMStudioSetupStatus = "LM Studio model loaded: qwen/qwen3-8b"
        InstallerViewModel.localModels.localLMStudioSetupLog = "[INFO] Loading qwen/qwen3-8b\n[OK] Loaded with 32768 tokens of context"
        InstallerViewModel.chat.chatStatus = "Checking setup..."
        InstallerViewModel.chat.chatIsSending = true
    }

    OpenClawChat {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
