import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// The chat screen with an empty project open above the discussions in no project.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 780
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.chat.chatStatus = "Ready"
        InstallerViewModel.chat.newChatSession()
        InstallerViewModel.chat.newChatProject()
    }

    OpenClawChat {
        id: chat

        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
