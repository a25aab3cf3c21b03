import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The "Delete project?" confirmation: shown while a project awaits it; however it is dismissed,
// the project no longer awaits it.
Popup {
    id: dialog

    required property ChatSidebarModel sidebar
    readonly property bool wanted: InstallerViewModel.chat.chatProjectDeleteCandidateID !== ""

    // Opened on a later turn: the screen may not be in its window yet.
    onWantedChanged: wanted ? Qt.callLater(dialog.open) : close()
    Component.onCompleted: if (wanted) Qt.callLater(dialog.open)
    onClosed: if (wanted) sidebar.cancelDeleteProject()
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 380
    padding: 20
    background: Rectangle {
        radius: 14
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            text: "Delete project?"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "deleteProjectMessage"
            Layout.fillWidth: true
            text: ChatScreenRules.deleteProjectMessage(InstallerViewModel.chat.chatProjectDeleteCandidateTitle)
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            CompactChatButton {
                objectName: "cancelDeleteProject"
                text: "Cancel"
                onClicked: dialog.sidebar.cancelDeleteProject()
            }
            CompactChatButton {
                objectName: "confirmDeleteProject"
                primary: true
                text: "Delete project"
                onClicked: InstallerViewModel.chat.deletePendingChatProject()
            }
        }
    }
}
