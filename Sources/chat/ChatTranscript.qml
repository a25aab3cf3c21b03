import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The transcript panel: one bubble per visible message, the "OpenClaw is thinking..." row while a
// turn runs, and the context bar floating over its foot. A new message, the start and end of a
// turn and another discussion each bring the newest content into view with a short ease-out.
Rectangle {
    id: panel

    required property ChatHeaderModel header
    property ChatTranscriptActions actions: ChatTranscriptActions {
        state: InstallerViewModel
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
            state: InstallerViewModel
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
                visible: InstallerViewModel.chatIsSending
                x: 10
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

        // Finds where the end is now (making the last rows, so that their heights are known),
        // then eases there from where the view stands.
        function easeToEnd() {
            if (height <= 0)
                return
            placed = true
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
        onHeightChanged: if (!placed) Qt.callLater(easeToEnd)
        Component.onCompleted: Qt.callLater(easeToEnd)

        Connections {
            target: InstallerViewModel
            function onChatIsSendingChanged() { Qt.callLater(transcript.easeToEnd) }
            function onSelectedChatSessionIDChanged() { Qt.callLater(transcript.easeToEnd) }
        }
    }

    ChatContextUsageBar {
        objectName: "contextBar"
        header: panel.header
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
    }
}
