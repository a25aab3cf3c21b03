import QtQuick
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.ViewTest

// The same conversation in clean view: the tool reply is hidden and the details fold behind
// "Show details"; a turn is running, so the thinking row shows.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 900
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.chat.chatStatus = "Sending..."
        InstallerViewModel.chat.chatMemoryPanelVisible = false
        ChatStates.showConversation(InstallerViewModel)
        InstallerViewModel.chat.chatCleanViewEnabled = true
        InstallerViewModel.chat.chatIsSending = true
    }

    OpenClawChat {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
