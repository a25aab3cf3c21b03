import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The chat screen: the header, the discussions beside the transcript, and the composer.
Rectangle {
    id: screen

    property ChatHeaderModel header: ChatHeaderModel {
        state: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
    }
    property ChatSidebarModel sidebar: ChatSidebarModel {
        state: InstallerViewModel.chat
    }
    // The goals side's link, for the recovery card's "Resume Goal" and the header's "Open Goals".
    property ChatGoalLink goalLink: null

    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    // Tests and gallery pages show the screen without reading anything back.
    property bool refreshesWhenShown: true

    Component.onCompleted: if (refreshesWhenShown) header.screenShown()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 12

        ChatHeader {
            objectName: "chatHeader"
            Layout.fillWidth: true
            header: screen.header
            goalLink: screen.goalLink
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            // Until the stored records are in, nothing here can be shown or changed.
            enabled: InstallerViewModel.core.recordsRestored
            opacity: enabled ? 1 : 0.4

            ChatSidebarFrame {
                objectName: "chatSidebar"
                model: screen.sidebar
                Layout.preferredWidth: 230
                Layout.fillHeight: true
            }

            ChatTranscript {
                objectName: "chatTranscript"
                header: screen.header
                goalLink: screen.goalLink
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            ChatMemoryPanel {
                objectName: "memoryPanel"
                visible: InstallerViewModel.chat.chatMemoryPanelVisible
                Layout.preferredWidth: 250
                Layout.fillHeight: true
            }
        }

        ChatComposer {
            objectName: "chatComposer"
            Layout.fillWidth: true
        }
    }

    ChatDeleteProjectDialog {
        objectName: "deleteProjectDialog"
        sidebar: screen.sidebar
    }

    Text {
        objectName: "recordsLoading"
        anchors.centerIn: parent
        visible: !InstallerViewModel.core.recordsRestored
        textFormat: Text.PlainText
        text: "Loading..."
        color: UI.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
