import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// One turn of the routed conversation: the request and its time, its route card, then the answer
// (with the fold of a long one and the warning when another model answered), the failure, or the
// wait for the selected model.
Rectangle {
    id: card

    required property string prompt
    required property string timeOfDay
    required property var routeCard
    required property var reply
    required property var error
    required property var modelMatched
    required property bool replyIsLong
    // Whether the long reply is shown in full; the screen keeps it and `toggleReply` asks to flip it.
    property bool expanded: false

    signal toggleReply

    readonly property bool answered: reply !== null && reply !== undefined
    readonly property bool failed: !answered && error !== null && error !== undefined

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "YOU"
                color: UI.accent
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: card.timeOfDay
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
            }
        }
        TextEdit {
            Layout.fillWidth: true
            text: card.prompt
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: UI.text
            selectionColor: UI.accent
            font.pixelSize: 13
        }
        RoutedRouteCard {
            Layout.fillWidth: true
            lines: card.routeCard
        }

        // Answered
        Rectangle {
            Layout.fillWidth: true
            visible: card.answered
            implicitHeight: 1
            color: UI.lineSoft
        }
        Text {
            visible: card.answered
            text: "ASSISTANT"
            color: UI.accent
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        Item {
            // A long reply is cut after 18 lines unless unfolded; its text stays selectable.
            Layout.fillWidth: true
            visible: card.answered
            implicitHeight: card.expanded || replyText.lineCount <= 18
                            ? replyText.implicitHeight
                            : 18 * replyText.contentHeight / replyText.lineCount
            clip: true
            TextEdit {
                id: replyText

                objectName: "routedReply"
                width: parent.width
                text: card.answered ? card.reply : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: UI.text
                selectionColor: UI.accent
                font.pixelSize: 13
            }
        }
        CompactChatButton {
            objectName: "replyFoldButton"
            visible: card.answered && card.replyIsLong
            text: card.expanded ? "Show less" : "Show full reply"
            onClicked: card.toggleReply()
        }
        component Warning: RowLayout {
            property alias text: label.text
            Layout.fillWidth: true
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignTop
                symbol: "exclamationmark.triangle.fill"
                color: UI.orange
                size: 12
            }
            Text {
                id: label
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: UI.orange
                font.pixelSize: 12
            }
        }
        Warning {
            objectName: "modelMismatchWarning"
            visible: card.answered && card.modelMatched === false
            text: "OpenClaw used a different model than the local route selected. Review this turn."
        }

        // Failed
        Warning {
            objectName: "turnError"
            visible: card.failed
            text: card.failed ? card.error : ""
        }

        // Waiting
        RowLayout {
            objectName: "turnWaiting"
            visible: !card.answered && !card.failed
            spacing: 8
            WaitingIndicator {
                implicitWidth: 16
                implicitHeight: 16
                running: parent.visible
            }
            Text {
                text: "Waiting for the selected model…"
                color: UI.muted
                font.pixelSize: 12
            }
        }
    }
}
