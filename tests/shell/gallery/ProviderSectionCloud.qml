import QtQuick
import Quillmere.Shell

// The install options' provider section in the cloud mode with OpenRouter and a verified key, before the catalog has loaded.
Rectangle {
    implicitWidth: 600
    implicitHeight: 940
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.inferenceMode = InstallerViewModel.InferenceMode.Cloud
        InstallerViewModel.selectedProvider = InstallerViewModel.AIProvider.OpenRouter
        InstallerViewModel.selectedCloudAuthMode = InstallerViewModel.CloudAuthMode.Api
        InstallerViewModel.openAIAuthMethod = InstallerViewModel.OpenAIAuthMethod.ApiKey
        InstallerViewModel.openRouterKeyVerified = true
        InstallerViewModel.gatewayToken = "made-up-token"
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
