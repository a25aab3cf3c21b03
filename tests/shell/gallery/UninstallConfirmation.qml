import QtQuick
import Quillmere.Shell
import Quillmere.Install

// The uninstall confirmation for two selected items, with a word typed that is not yet the exact
// one: the first button stays disabled.
Rectangle {
    implicitWidth: 480
    implicitHeight: 440
    color: UI.bg2

    UninstallConfirmationPrompt {
        id: prompt
        state: InstallerViewModel.install
        Component.onCompleted: {
            InstallerViewModel.install.isUninstalling = false
            InstallerViewModel.install.resetUninstallSelection()
            InstallerViewModel.install.uninstallModelsSelected = true
            InstallerViewModel.install.uninstallNodeSelected = true
            confirmAndRun()
            typed = "UNINSTAL"
        }
    }
    UninstallConfirmationDialog {
        x: 30
        y: 30
        prompt: prompt
    }
}
