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
            InstallerViewModel.hasLMStudioInstalled = true
            InstallerViewModel.hasLocalModelsInstalled = true
            InstallerViewModel.hasOpenClawInstalled = true
            InstallerViewModel.hasNodeInstalled = true
            InstallerViewModel.hasHomebrewInstalled = false
            InstallerViewModel.hasConfigCacheInstalled = true
            InstallerViewModel.uninstallInventoryChecking = false
            InstallerViewModel.uninstallModelsSelected = true
            InstallerViewModel.uninstallNodeSelected = true
            InstallerViewModel.uninstallLogs = "[RUN] LM Studio\n$ brew uninstall --cask lm-studio 2>/dev/null || true\n$ rm -rf \"/Applications/LM Studio.app\"\n$ rm -rf \"$HOME/.cache/lm-studio\"\n[DONE] LM Studio\n✅ Uninstall finished"
        }
    }
}
