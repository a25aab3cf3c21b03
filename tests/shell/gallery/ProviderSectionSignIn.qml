import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The install options' provider section in the sign-in mode, before any sign-in.
Rectangle {
    implicitWidth: 600
    implicitHeight: 940
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.OAuth
        InstallerViewModel.models.selectedProvider = ModelsController.AIProvider.OpenAI
        InstallerViewModel.models.selectedCloudAuthMode = ModelsController.CloudAuthMode.OAuth
        InstallerViewModel.models.cloudProviderAuthConfigured = false
        InstallerViewModel.models.gatewayToken = ""
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 12
        radius: 14
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        AIProviderSection {
            id: section
            anchors.fill: parent
            anchors.margins: 12
        }
    }
}
