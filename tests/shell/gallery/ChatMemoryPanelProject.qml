import QtQuick
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.ViewTest

// A discussion filed in a project, its memory panel shown with the brief, a pin and the notes.
Rectangle {
    implicitWidth: 1300
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.chat.chatStatus = "Ready"
        InstallerViewModel.chat.chatMemoryPanelVisible = true
        InstallerViewModel.chat.chatCleanViewEnabled = false
        InstallerViewModel.chat.chatMemoryEnabled = true
        ChatStates.showProjectMemory(InstallerViewModel)
    }

    OpenClawChat {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
