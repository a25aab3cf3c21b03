import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The install timeline after a run stopped: the gateway step failed, "Retry failed step" offered,
// no download.
Rectangle {
    implicitWidth: 680
    implicitHeight: 820
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.core.isRunning = false
        InstallerViewModel.install.statusHomebrew = "SKIP"
        InstallerViewModel.install.statusLMStudio = "SKIP"
        InstallerViewModel.install.statusModel = "SKIP"
        InstallerViewModel.install.statusNode = "OK"
        InstallerViewModel.install.statusOpenClaw = "OK"
        InstallerViewModel.install.statusConfig = "FAIL"
        InstallerViewModel.install.statusService = "PENDING"
        InstallerViewModel.install.statusOpenClawCheck = "PENDING"
        InstallerViewModel.core.currentDownloadFile = ""
        InstallerViewModel.core.downloadProgress = 0
    }

    InstallProgressScreen {
        anchors.fill: parent
        anchors.margins: 20
    }
}
