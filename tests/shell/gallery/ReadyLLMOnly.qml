import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The ready screen after installing a local model only: the LM Studio next steps and "Open LM
// Studio", which this path always offers.
Rectangle {
    implicitWidth: 960
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.mode = InstallerViewModel.LLMOnly
        InstallerViewModel.localModels.selectedModel = "Qwen3 8B Q4_K_M"
        InstallerViewModel.install.statusHomebrew = "SKIP"
        InstallerViewModel.updates.brewVersion = "Not installed"
        InstallerViewModel.install.statusLMStudio = "OK"
        InstallerViewModel.updates.lmStudioVersion = "Not installed"
        InstallerViewModel.install.statusModel = "OK"
        InstallerViewModel.install.statusNode = "SKIP"
        InstallerViewModel.updates.nodeVersion = "v24.16.2"
        InstallerViewModel.install.statusOpenClaw = "PENDING"
        InstallerViewModel.install.statusConfig = "PENDING"
        InstallerViewModel.install.statusService = "PENDING"
    }

    ReadyScreen {
        anchors.fill: parent
        anchors.margins: 20
    }
}
