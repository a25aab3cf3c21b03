import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// The request column: the model and the chat's status over the developer transcript, with the live
// steps under it while a request runs, and the composer with its actions.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace

    radius: 16
    color: Qt.rgba(UI.cardSoft.r, UI.cardSoft.g, UI.cardSoft.b, 0.65)
    border.width: 1
    border.color: UI.lineSoft
    Component.onCompleted: InstallerViewModel.models.refreshOAuthUsage(false)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        DeveloperChatHeader {
            Layout.fillWidth: true
            workspace: panel.workspace
        }
        DeveloperTranscript {
            Layout.fillWidth: true
            Layout.fillHeight: true
            workspace: panel.workspace
        }
        DeveloperComposer {
            Layout.fillWidth: true
            workspace: panel.workspace
        }
    }
}
