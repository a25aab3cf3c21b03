import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The install timeline while a run works: settled stages, the others running, a model download
// under way and the log open.
Rectangle {
    implicitWidth: 680
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.install.statusHomebrew = "SKIP"
        InstallerViewModel.install.statusLMStudio = "OK"
        InstallerViewModel.install.statusModel = "PENDING"
        InstallerViewModel.install.statusNode = "PENDING"
        InstallerViewModel.install.statusOpenClaw = "PENDING"
        InstallerViewModel.install.statusConfig = "PENDING"
        InstallerViewModel.install.statusService = "PENDING"
        InstallerViewModel.install.statusOpenClawCheck = "PENDING"
        InstallerViewModel.core.logs = "[SKIP] Homebrew\n  Homebrew already installed\n[OK] LM Studio\n  ↳ LM Studio installed\nDownloading qwen3-8b-Q4_K_M.gguf 42%"
        InstallerViewModel.core.isRunning = true
    }

    InstallProgressScreen {
        anchors.fill: parent
        anchors.margins: 20
        logsOpen: true
    }
}
