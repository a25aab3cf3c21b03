import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The two recovery sheets side by side as a maintenance failure opens them: storage recovery
// measuring with a failure under its details, and the plugin permission sheet waiting for the
// review to start.
Rectangle {
    implicitWidth: 620 + 700 + 72
    implicitHeight: 560 + 48
    color: UI.bg2

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        StorageRecoverySheet {
            Layout.alignment: Qt.AlignTop
            Component.onCompleted: presented()
            model: InstallerViewModel.storageRecoveryModel
            diagnostic: "npm ERR! code ENOSPC\nnpm ERR! syscall write\nnpm ERR! errno -28\nnpm ERR! nospc ENOSPC: no space left on device, write"
        }
        PluginRecoverySheet {
            Layout.alignment: Qt.AlignTop
            model: InstallerViewModel.pluginRecoveryModel
            diagnostic: "OpenClaw update stopped: PLUGIN_CAPABILITY_CONSENT_REQUIRED\nplugin memory-lancedb 2026.9.6 requests: network.fetch, fs.write(~/.openclaw/memory)\nNo package was replaced."
        }
    }
}
