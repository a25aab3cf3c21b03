import QtQuick
import Quillmere.Shell

// The install options' provider section in the sign-in mode, before any sign-in.
Rectangle {
    implicitWidth: 600
    implicitHeight: 940
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.inferenceMode = InstallerViewModel.InferenceMode.OAuth
        InstallerViewModel.selectedProvider = InstallerViewModel.AIProvider.OpenAI
        InstallerViewModel.selectedCloudAuthMode = InstallerViewModel.CloudAuthMode.OAuth
        InstallerViewModel.cloudProviderAuthConfigured = false
        InstallerViewModel.gatewayToken = ""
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
