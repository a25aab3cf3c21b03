import QtQuick
import Quillmere.Shell
import Quillmere.Chat

// The chat screen while a long prompt is written with an image attached (its file gone, so the
// placeholder shows), one project styled and briefed and another being renamed, and clean view on.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 820
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.chat.chatStatus = "Ready"
        InstallerViewModel.chat.newChatProject()
        InstallerViewModel.chat.newChatProject()
        chat.sidebar.setProjectColor(0, "purple")
        chat.sidebar.setProjectIcon(0, "hammer")
        chat.sidebar.beginEditing(0)
        InstallerViewModel.chat.editingChatProjectTitle = "Garden"
        InstallerViewModel.chat.editingChatProjectBrief = "Raised beds, the watering plan and what to sow in spring."
        chat.sidebar.commitEditing()
        chat.sidebar.setProjectColor(3, "green")
        chat.sidebar.beginEditing(3)
        InstallerViewModel.chat.chatCleanViewEnabled = true
        InstallerViewModel.chat.chatImagePath = "/nonexistent/pasted-image-20261212-101500-1A2B3C4D.png"
        InstallerViewModel.chat.chatInput = "Review this plan and list what is missing. ".repeat(200)
    }

    // The pages after this one start without its draft, image and clean view.
    Component.onDestruction: {
        InstallerViewModel.chat.chatInput = ""
        InstallerViewModel.chat.chatImagePath = ""
        InstallerViewModel.chat.chatCleanViewEnabled = false
        InstallerViewModel.chat.cancelEditingChatProject()
    }

    OpenClawChat {
        id: chat

        anchors.fill: parent
        anchors.margins: 20
        refreshesWhenShown: false
    }
}
