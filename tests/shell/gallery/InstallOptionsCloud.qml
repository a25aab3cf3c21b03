import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The options screen in the Cloud LLM mode with an OpenRouter key and room on the disk: nothing
// blocks, "Install Everything" is enabled.
Rectangle {
    implicitWidth: 700
    implicitHeight: 1500
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.core.isRunning = false
        InstallerViewModel.localModels.chip = "Apple M3 Pro"
        InstallerViewModel.localModels.ram = "36 GB"
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.models.selectedProvider = ModelsController.AIProvider.OpenRouter
        InstallerViewModel.models.openRouterApiKey = "sk-or-v1-gallery"
        InstallerViewModel.models.selectedOpenRouterModel = "openrouter/openai/gpt-5.4-mini"
        InstallerViewModel.updates.brewVersion = "Homebrew 4.6.3"
        InstallerViewModel.updates.nodeVersion = "v24.16.2"
        InstallerViewModel.updates.nodeUpToDate = true
        InstallerViewModel.core.openclawInstalledVersion = "Not installed"
        InstallerViewModel.updates.lmStudioVersion = "Checking..."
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
            freeBytesOverride: 120000000000
        }
    }
}
