import QtQuick
import Quillmere.Shell

// The chat screen with a local LM Studio model in a window 1440 wide with the sidebar, for review:
// the header keeps every control in view.
MainView {
    implicitWidth: 1440
    implicitHeight: 920
    sidebarVisible: true
    appearance: UI.appearance

    property int previousMode
    property int previousScreen

    Component.onCompleted: {
        previousMode = InstallerViewModel.models.inferenceMode
        previousScreen = InstallerViewModel.core.screen
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Local
        InstallerViewModel.localModels.localLMStudioModels = ["qwen/qwen3-8b", "google/gemma-3-12b"]
        InstallerViewModel.localModels.selectedLocalLMStudioModel = "qwen/qwen3-8b"
        InstallerViewModel.localModels.localLMStudioSetupStatus = "LM Studio model loaded: qwen/qwen3-8b"
        InstallerViewModel.chat.chatStatus = "Checking setup..."
        InstallerViewModel.core.screen = Navigation.Chat
    }

    // The pages after this one start in the mode and on the screen they found.
    Component.onDestruction: {
        InstallerViewModel.models.inferenceMode = previousMode
        InstallerViewModel.core.screen = previousScreen
    }
}
