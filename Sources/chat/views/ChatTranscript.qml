import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The transcript panel: one bubble per visible message, the "OpenClaw is thinking..." row while a
// turn runs, and the context bar floating over its foot. Opening the chat and another discussion
// show its end at once; a new message and the start and end of a turn bring the newest content into
// view with a short ease-out when it is near, and at once when it is not.
Rectangle {
    id: panel

    required property ChatHeaderModel header
    property ChatGoalLink goalLink: null
    property ChatTranscriptActions actions: ChatTranscriptActions {
        state: InstallerViewModel.chat
        goalLink: panel.goalLink
    }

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
            state: InstallerViewModel.chat
        }
        delegate: ChatBubble {
            actions: panel.actions
        }
        ScrollBar.vertical: ScrollBar {}

        footer: Column {
            width: transcript.width
            topPadding: 10

            RowLayout {
                objectName: "thinkingRow"
                visible: InstallerViewModel.chat.chatIsSending
                x: 10
                spacing: 8
                WaitingIndicator {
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
            // The bottom anchor the scroll brings into view.
            Item {
                objectName: "chatBottomAnchor"
                width: 1
                height: 18
            }
        }

        // The end lies below the last row's bottom margin, where the context bar leaves room.
        readonly property real endY: Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height)
        // Whether the view has had a height to scroll in yet.
        property bool placed: false
        // Whether the view keeps to the end when its height changes: until the user scrolls away.
        property bool keepsToEnd: true

        // Shows the end at once: the view makes only the rows that end up on view. Easing there from
        // the top of a long discussion made and laid out every row on the way, frame after frame.
        function jumpToEnd() {
            if (height <= 0)
                return
            placed = true
            followScroll.stop()
            keepsToEnd = true
            positionViewAtEnd()
            contentY = endY
        }

        // Eases to the end from where the view stands when that is within a page of it (making the
        // last rows first, so that their heights are known); from further up it jumps.
        function easeToEnd() {
            if (height <= 0)
                return
            if (!placed || Math.abs(endY - contentY) > height) {
                jumpToEnd()
                return
            }
            const from = contentY
            positionViewAtEnd()
            const to = endY
            contentY = from
            if (Math.abs(to - from) < 0.5)
                return
            followScroll.from = from
            followScroll.to = to
            followScroll.restart()
        }

        NumberAnimation {
            id: followScroll

            target: transcript
            property: "contentY"
            duration: 220
            easing.type: Easing.OutCubic
            // Rows laid out during the ease can move the end; land on it exactly.
            onFinished: transcript.contentY = transcript.endY
        }

        onCountChanged: Qt.callLater(easeToEnd)
        onHeightChanged: if (!placed || keepsToEnd) Qt.callLater(jumpToEnd)
        onMovementStarted: keepsToEnd = false
        onMovementEnded: keepsToEnd = atYEnd
        Component.onCompleted: Qt.callLater(jumpToEnd)

        Connections {
            target: InstallerViewModel.chat
            function onChatIsSendingChanged() { Qt.callLater(transcript.easeToEnd) }
            function onSelectedChatSessionIDChanged() { Qt.callLater(transcript.jumpToEnd) }
        }
    }

    ChatWholeMessageViewer {
        id: wholeMessage

        actions: panel.actions
    }

    Connections {
        target: panel.actions
        function onWholeMessageRequested(messageID) { wholeMessage.show(messageID) }
    }

    ChatContextUsageBar {
        objectName: "contextBar"
        header: panel.header
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
    }
}
