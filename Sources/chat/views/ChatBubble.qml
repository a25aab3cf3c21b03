import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// One message of the transcript: who wrote it, the model that answered, its tool category, whether
// it is pinned, the copy button and the actions menu; then its text (a reply formatted, a failed
// turn as its recovery card), its image and its technical details. A user's message sits at the
// trailing edge, others leading.
Item {
    id: bubble

    required property string messageID
    required property string role
    required property string text
    required property string modelName
    required property string metadata
    required property string imagePath
    required property url imageSource
    required property bool imageLoadsAtOnce
    required property bool pinned
    required property string toolTitle
    required property string toolIcon
    required property var rendered
    // Whether the text is the beginning of a longer message, and the whole's length.
    required property bool textCut
    required property int wholeLength
    required property bool unreadable
    required property ChatTranscriptActions actions

    readonly property string kind: ChatScreenRules.bubbleKind(role)

    implicitHeight: card.implicitHeight
    width: ListView.view ? ListView.view.width : implicitWidth

    Rectangle {
        id: card

        readonly property real widest: Math.min(760, bubble.width - 80)

        anchors.right: bubble.kind === "user" ? parent.right : undefined
        anchors.left: bubble.kind === "user" ? undefined : parent.left
        // A user's message is as wide as its longest line; other cards take the widest. The width
        // comes from the text itself, not from what a layout makes of it: a card sized by its
        // column's implicit width, wrapping text the height of which follows the width, laid out
        // again on every frame and the window never stopped drawing.
        width: Math.min(widest, Math.max(header.implicitWidth, bubble.kind === "user" ? userLines.widest : widest, 200) + 24)
        implicitHeight: column.implicitHeight + 24
        radius: 14
        color: bubble.kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.16)
             : bubble.kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.08) : UI.card
        border.width: 1
        border.color: bubble.kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.22)
                    : bubble.kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.35) : Qt.rgba(0, 0, 0, 0.06)

        FontMetrics {
            id: userLines

            font.pixelSize: 14
            // The advance of the longest line; the text wraps where the card is narrower.
            readonly property real widest: {
                let most = 0
                if (bubble.kind === "user") {
                    for (const line of bubble.text.split("\n"))
                        most = Math.max(most, Math.ceil(advanceWidth(line)) + 2)
                }
                return most
            }
        }

        Column {
            id: column

            x: 12
            y: 12
            width: card.width - 24
            spacing: 8

            RowLayout {
                id: header

                width: column.width
                spacing: 7

                Icon {
                    symbol: ChatScreenRules.bubbleIcon(bubble.role)
                    color: bubble.kind === "error" ? UI.red : UI.muted
                    size: 11
                }
                Text {
                    objectName: "bubbleLabel"
                    text: ChatScreenRules.bubbleLabel(bubble.role)
                    textFormat: Text.PlainText
                    color: bubble.kind === "error" ? UI.red : UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                ChatBubbleChip {
                    objectName: "modelChip"
                    visible: ChatScreenRules.showsModelChip(bubble.role, bubble.modelName)
                    text: bubble.modelName.trim()
                    symbol: "cpu"
                }
                ChatBubbleChip {
                    objectName: "toolChip"
                    visible: bubble.toolTitle !== "" && !InstallerViewModel.chat.chatCleanViewEnabled
                    text: bubble.toolTitle
                    symbol: bubble.toolIcon
                }
                ChatBubbleChip {
                    objectName: "pinnedChip"
                    visible: bubble.pinned
                    text: "Pinned"
                    symbol: "pin.fill"
                    tint: UI.accent
                    outline: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.25)
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 12
                }
                ChatGlyphButton {
                    objectName: "copyButton"
                    symbol: "doc.on.doc"
                    help: "Copy message"
                    frame: 24
                    circled: true
                    onClicked: bubble.actions.copy(bubble.messageID)
                }
                ChatGlyphButton {
                    objectName: "actionsButton"
                    symbol: "ellipsis"
                    help: "Message actions"
                    frame: 24
                    implicitWidth: 26
                    enabled: !InstallerViewModel.chat.chatIsSending
                    onClicked: {
                        actionsMenu.active = true
                        actionsMenu.item.popup()
                    }

                    // Made when first opened: a menu made with every bubble was a good part of
                    // what opening a discussion cost.
                    Loader {
                        id: actionsMenu

                        active: false
                        sourceComponent: ChatMenu {
                            objectName: "actionsMenu"

                            Repeater {
                                model: bubble.actions.menuFor(bubble.role, bubble.pinned)
                                delegate: MenuItem {
                                    required property var modelData
                                    text: modelData.text
                                    onTriggered: bubble.actions.trigger(modelData.action, bubble.messageID)
                                }
                            }
                        }
                    }
                }
            }

            TextEdit {
                objectName: "bubbleText"
                visible: bubble.kind === "user" || bubble.unreadable
                width: column.width
                text: bubble.kind === "user" || bubble.unreadable ? bubble.text : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: UI.text
                font.pixelSize: 14
            }

            Loader {
                objectName: "replyText"
                active: bubble.kind === "reply"
                visible: active
                width: column.width
                sourceComponent: ChatRenderedText {
                    chunks: bubble.rendered
                }
            }

            // A long message shows its beginning; the whole opens in the transcript's viewer.
            RowLayout {
                objectName: "cutMessageRow"
                visible: bubble.textCut
                width: column.width
                spacing: 8

                Text {
                    objectName: "cutMessageNote"
                    Layout.fillWidth: true
                    text: ChatScreenRules.cutMessageNote(bubble.text.length, bubble.wholeLength)
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
                CompactChatButton {
                    objectName: "showWholeMessage"
                    text: "Show whole message"
                    onClicked: bubble.actions.showWhole(bubble.messageID)
                }
            }

            Loader {
                objectName: "recoveryCard"
                active: bubble.kind === "error" && !bubble.unreadable
                visible: active
                width: column.width
                sourceComponent: ChatRecoveryContent {
                    messageID: bubble.messageID
                    actions: bubble.actions
                }
            }

            Loader {
                active: bubble.imagePath !== ""
                visible: active
                sourceComponent: ChatMessageImage {
                    path: bubble.imagePath
                    source: bubble.imageSource
                    loadsAtOnce: bubble.imageLoadsAtOnce
                }
            }

            RowLayout {
                objectName: "detailsLine"
                visible: bubble.metadata !== "" && !InstallerViewModel.chat.chatCleanViewEnabled
                width: column.width
                spacing: 4

                Icon {
                    symbol: "speedometer"
                    color: UI.muted
                    size: 10
                }
                Text {
                    Layout.fillWidth: true
                    text: bubble.metadata
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 10
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            AbstractButton {
                objectName: "showDetailsButton"
                visible: bubble.metadata !== "" && InstallerViewModel.chat.chatCleanViewEnabled
                ToolTip.text: bubble.metadata
                ToolTip.visible: hovered
                ToolTip.delay: 400
                onClicked: bubble.actions.showDetails()
                contentItem: Text {
                    text: "Show details"
                    color: UI.accent
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: 4
                }
            }
        }
    }
}
