import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The options screen in the Local LLM mode with no model chosen and 19,999,999,999 free bytes:
// two items to fix, "Fix preflight first" disabled.
Rectangle {
    implicitWidth: 700
    implicitHeight: 2200
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.core.isRunning = false
        InstallerViewModel.localModels.chip = ""
        InstallerViewModel.localModels.ram = "16 GB"
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Local
        InstallerViewModel.models.selectedProvider = ModelsController.AIProvider.Custom
        InstallerViewModel.localModels.selectedModel = ""
        InstallerViewModel.updates.brewVersion = "Not installed"
        InstallerViewModel.updates.nodeVersion = "v18.19.0"
        InstallerViewModel.updates.nodeUpToDate = false
        InstallerViewModel.core.openclawInstalledVersion = "2026.9.6"
        InstallerViewModel.updates.lmStudioVersion = "0.3.30"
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
            freeBytesOverride: 19999999999
        }
    }
}
