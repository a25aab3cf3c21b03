import QtQuick
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.ViewTest

// The transcript with every kind of message (a question with a picture, a formatted reply, a
// pinned message, a tool reply, a failed turn with its recovery card), the memory panel hidden.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.chat.chatStatus = "Ready"
        InstallerViewModel.chat.chatMemoryPanelVisible = false
        InstallerViewModel.chat.chatCleanViewEnabled = false
        ChatStates.showConversation(InstallerViewModel)
    }

    OpenClawChat {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
