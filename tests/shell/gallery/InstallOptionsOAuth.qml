import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The options screen in the OAuth LLM mode with the free space unknown.
Rectangle {
    implicitWidth: 700
    implicitHeight: 1700
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.core.isRunning = false
        InstallerViewModel.localModels.chip = "Apple M4"
        InstallerViewModel.localModels.ram = "24 GB"
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.OAuth
        InstallerViewModel.models.selectedProvider = ModelsController.AIProvider.OpenAI
        InstallerViewModel.models.selectedCloudAuthMode = ModelsController.CloudAuthMode.OAuth
        InstallerViewModel.models.selectedOpenRouterModel = "openai-codex/gpt-5.4"
        InstallerViewModel.updates.brewVersion = "Homebrew 4.6.3"
        InstallerViewModel.updates.nodeVersion = "v26.1.0"
        InstallerViewModel.updates.nodeUpToDate = true
        InstallerViewModel.core.openclawInstalledVersion = "2026.9.6"
    }

    InstallOptionsScreen {
        anchors.fill: parent
        anchors.margins: 20
        screen: InstallScreensModel {
            state: InstallerViewModel.install
            modelChoice: InstallerViewModel.models
            localModelChoice: InstallerViewModel.localModels
            updates: InstallerViewModel.updates
            core: InstallerViewModel.core
            freeBytesOverride: -1
        }
    }
}
