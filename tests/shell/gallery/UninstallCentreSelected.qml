import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The uninstall centre with some items installed, two switched on and the log of an earlier run.
Rectangle {
    implicitWidth: 1100
    implicitHeight: 1100
    color: UI.bg2

    UninstallCenter {
        anchors.fill: parent
        anchors.margins: 20
        // After the screen's own reset and inventory.
        Component.onCompleted: {
            InstallerViewModel.install.hasLMStudioInstalled = true
            InstallerViewModel.install.hasLocalModelsInstalled = true
            InstallerViewModel.install.hasOpenClawInstalled = true
            InstallerViewModel.install.hasNodeInstalled = true
            InstallerViewModel.install.hasHomebrewInstalled = false
            InstallerViewModel.install.hasConfigCacheInstalled = true
            InstallerViewModel.install.uninstallInventoryChecking = false
            InstallerViewModel.install.uninstallModelsSelected = true
            InstallerViewModel.install.uninstallNodeSelected = true
            InstallerViewModel.install.uninstallLogs = "[RUN] LM Studio\n$ brew uninstall --cask lm-studio 2>/dev/null || true\n$ rm -rf \"/Applications/LM Studio.app\"\n$ rm -rf \"$HOME/.cache/lm-studio\"\n[DONE] LM Studio\n✅ Uninstall finished"
        }
    }
}
