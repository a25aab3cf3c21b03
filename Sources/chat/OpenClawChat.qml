import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The chat screen: the header, the discussions beside the transcript, and the composer.
Rectangle {
    id: screen

    property ChatHeaderModel header: ChatHeaderModel {
        state: InstallerViewModel
    }
    property ChatSidebarModel sidebar: ChatSidebarModel {
        state: InstallerViewModel
    }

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
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            ChatSidebarFrame {
                objectName: "chatSidebar"
                model: screen.sidebar
                Layout.preferredWidth: 230
                Layout.fillHeight: true
            }

            Rectangle {
                objectName: "chatTranscript"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 16
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft

                ListView {
                    id: transcript

                    objectName: "transcriptList"
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    clip: true
                    spacing: 10
                    topMargin: 14
                    bottomMargin: 54
                    boundsBehavior: Flickable.StopAtBounds
                    model: ChatTranscriptModel {
                        state: InstallerViewModel
                    }
                    delegate: ChatBubble {}
                    ScrollBar.vertical: ScrollBar {}
                    // The newest content comes into view when a message arrives or a discussion
                    // opens.
                    onCountChanged: Qt.callLater(positionViewAtEnd)
                    Component.onCompleted: positionViewAtEnd()
                }

                ChatContextUsageBar {
                    objectName: "contextBar"
                    header: screen.header
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                }

                RowLayout {
                    objectName: "thinkingRow"
                    visible: InstallerViewModel.chatIsSending
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 24
                    anchors.bottomMargin: 54
                    spacing: 8
                    BusyIndicator {
                        running: parent.visible
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                    }
                    Text {
                        text: "OpenClaw is thinking..."
                        color: UI.muted
                        font.pixelSize: 12
                    }
                }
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
}
