import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The ready screen after a full cloud install: no local model, the configuration and the gateway
// verified, the channel and personality next steps.
Rectangle {
    implicitWidth: 960
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.mode = InstallerViewModel.FullInstall
        InstallerViewModel.localModels.selectedModel = ""
        InstallerViewModel.install.statusHomebrew = "OK"
        InstallerViewModel.updates.brewVersion = "Checking..."
        InstallerViewModel.updates.lmStudioVersion = "0.3.30"
        InstallerViewModel.install.statusNode = "OK"
        InstallerViewModel.updates.nodeVersion = "v24.16.2"
        InstallerViewModel.install.statusOpenClaw = "SKIP"
        InstallerViewModel.models.hasExistingOpenClawSetup = true
        InstallerViewModel.install.statusConfig = "OK"
        InstallerViewModel.install.statusService = "OK"
    }

    ReadyScreen {
        anchors.fill: parent
        anchors.margins: 20
    }
}
