import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The OpenAI sign-in sheet and the inline assistant of the provider section, before any sign-in.
Rectangle {
    implicitWidth: 520 + 420 + 72
    implicitHeight: 520
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.cloudProviderAuthConfigured = false
        InstallerViewModel.models.oauthSetupStatus = "OAuth login required"
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        OAuthSetupAssistantSheet {
            Layout.alignment: Qt.AlignTop
        }
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 420
            implicitHeight: inline.implicitHeight + 32
            radius: 14
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
            OAuthSetupAssistant {
                id: inline
                anchors.fill: parent
                anchors.margins: 16
            }
        }
    }
}
