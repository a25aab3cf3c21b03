import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// The chat screen with a cloud model while a turn runs.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 780
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.models.selectedChatModel = "openrouter/openai/gpt-5.4-mini"
        InstallerViewModel.chat.chatStatus = "Ready"
        InstallerViewModel.chat.chatInput = "Summarise the gateway log"
    }

    OpenClawChat {
        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
