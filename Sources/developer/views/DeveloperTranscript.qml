import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// The developer session's messages, the live activity under them while a request runs, and the
// bottom anchor that a new message or the start and end of a request bring into view.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace

    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ChatTranscriptActions {
        id: recoveryActions

        state: InstallerViewModel.chat
        developer: true
    }

    ChatWholeMessageViewer {
        id: wholeMessage

        actions: recoveryActions
    }

    Connections {
        target: recoveryActions
        function onWholeMessageRequested(messageID) { wholeMessage.show(messageID) }
    }

    ListView {
        id: transcript

        objectName: "developerTranscript"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        clip: true
        spacing: 10
        topMargin: 12
        boundsBehavior: Flickable.StopAtBounds
        model: DeveloperTranscriptModel {
            state: InstallerViewModel.developer
            chat: InstallerViewModel.chat
        }
        delegate: DeveloperChatBubble {
            width: transcript.width
            workspace: panel.workspace
            actions: recoveryActions
        }
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOff
        }

        header: Rectangle {
            objectName: "developerEmptyState"
            width: transcript.width
            visible: transcript.count === 0
            height: visible ? emptyColumn.implicitHeight + 24 : 0
            radius: 12
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
            ColumnLayout {
                id: emptyColumn

                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    text: "Start by describing what you want to build or change."
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: "Messages sent here use the selected model and appear in this panel."
                    color: UI.muted
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
        footer: Column {
            width: transcript.width
            topPadding: 10

            Loader {
                objectName: "developerActivityLoader"
                width: parent.width
                active: InstallerViewModel.chat.chatIsSending
                visible: active
                sourceComponent: DeveloperActivityPanel {}
            }
            // The bottom anchor the scroll brings into view.
            Item {
                objectName: "developerChatBottom"
                width: 1
                height: 10
            }
        }

        function scrollDeveloperChatToBottom() {
            if (height <= 0)
                return
            const from = contentY
            positionViewAtEnd()
            const to = contentY
            contentY = from
            if (Math.abs(to - from) < 0.5)
                return
            ease.from = from
            ease.to = to
            ease.restart()
        }

        NumberAnimation {
            id: ease

            target: transcript
            property: "contentY"
            duration: 220
            easing.type: Easing.OutCubic
        }

        onCountChanged: Qt.callLater(scrollDeveloperChatToBottom)
        Component.onCompleted: Qt.callLater(scrollDeveloperChatToBottom)

        Connections {
            target: InstallerViewModel.chat
            function onChatIsSendingChanged() { Qt.callLater(transcript.scrollDeveloperChatToBottom) }
        }
    }
}
