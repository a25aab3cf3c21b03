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
        InstallerViewModel.statusHomebrew = "SKIP"
        InstallerViewModel.statusLMStudio = "SKIP"
        InstallerViewModel.statusModel = "SKIP"
        InstallerViewModel.statusNode = "OK"
        InstallerViewModel.statusOpenClaw = "OK"
        InstallerViewModel.statusConfig = "FAIL"
        InstallerViewModel.statusService = "PENDING"
        InstallerViewModel.statusOpenClawCheck = "PENDING"
        InstallerViewModel.core.currentDownloadFile = ""
        InstallerViewModel.core.downloadProgress = 0
    }

    InstallProgressScreen {
        anchors.fill: parent
        anchors.margins: 20
    }
}
