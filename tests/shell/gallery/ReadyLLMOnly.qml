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
        InstallerViewModel.selectedModel = "Qwen3 8B Q4_K_M"
        InstallerViewModel.statusHomebrew = "SKIP"
        InstallerViewModel.updates.brewVersion = "Not installed"
        InstallerViewModel.statusLMStudio = "OK"
        InstallerViewModel.updates.lmStudioVersion = "Not installed"
        InstallerViewModel.statusModel = "OK"
        InstallerViewModel.statusNode = "SKIP"
        InstallerViewModel.updates.nodeVersion = "v24.16.2"
        InstallerViewModel.statusOpenClaw = "PENDING"
        InstallerViewModel.statusConfig = "PENDING"
        InstallerViewModel.statusService = "PENDING"
    }

    ReadyScreen {
        anchors.fill: parent
        anchors.margins: 20
    }
}
