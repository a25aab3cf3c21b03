import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The install options' provider section in the cloud mode with OpenRouter and a verified key, before the catalog has loaded.
Rectangle {
    implicitWidth: 600
    implicitHeight: 940
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.Cloud
        InstallerViewModel.models.selectedProvider = ModelsController.AIProvider.OpenRouter
        InstallerViewModel.models.selectedCloudAuthMode = ModelsController.CloudAuthMode.Api
        InstallerViewModel.models.openAIAuthMethod = ModelsController.OpenAIAuthMethod.ApiKey
        InstallerViewModel.models.openRouterKeyVerified = true
        InstallerViewModel.models.gatewayToken = "made-up-token"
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
