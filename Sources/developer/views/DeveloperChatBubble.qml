import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// One message of the developer transcript: the sender, the model, a copy button, then the text
// (a reply's redacted) or, for a failed turn, its recovery card; metadata under it.
Rectangle {
    id: bubble

    required property DeveloperScreenModel workspace
    required property ChatTranscriptActions actions
    required property string messageID
    required property string kind
    required property string label
    required property string tint
    required property string modelName
    required property string displayText
    required property string copyText
    required property string metadata
    // Whether the text is the beginning of a longer message, and the whole's length.
    required property bool textCut
    required property int wholeLength
    required property bool unreadable
    readonly property color tintColor: UI[tint]

    implicitHeight: column.implicitHeight + 22
    radius: 12
    color: kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.15)
         : kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.08) : UI.card
    border.width: 1
    border.color: kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.28)
                : kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.35) : UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 11
        spacing: 7

        RowLayout {
            Layout.fillWidth: true
            spacing: 7
            Text {
                objectName: "bubbleLabel"
                textFormat: Text.PlainText
                text: bubble.label
                color: bubble.tintColor
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "bubbleModelName"
                Layout.fillWidth: true
                visible: bubble.modelName !== ""
                text: bubble.modelName
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Item {
                Layout.fillWidth: bubble.modelName === ""
            }
            AbstractButton {
                objectName: "copyMessageButton"
                implicitWidth: 18
                implicitHeight: 18
                Accessible.name: "Copy"
                // A long message is masked on a worker on its way to the clipboard.
                onClicked: bubble.textCut ? bubble.actions.copy(bubble.messageID) : bubble.workspace.copyText(bubble.copyText)
                contentItem: Icon {
                    symbol: "doc.on.doc"
                    color: UI.muted
                    size: 11
                }
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: 4
                }
            }
        }
        TextEdit {
            objectName: "bubbleText"
            Layout.fillWidth: true
            visible: bubble.kind !== "error" || bubble.unreadable
            text: bubble.kind !== "error" || bubble.unreadable ? bubble.displayText : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            color: UI.text
            selectionColor: UI.accent
            font.pixelSize: 13
            wrapMode: TextEdit.Wrap
        }
        // A long message shows its beginning; the whole opens in the transcript's viewer.
        RowLayout {
            objectName: "cutMessageRow"
            Layout.fillWidth: true
            visible: bubble.textCut
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: ChatScreenRules.cutMessageNote(bubble.displayText.length, bubble.wholeLength)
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
            Layout.fillWidth: true
            active: bubble.kind === "error" && !bubble.unreadable
            visible: active
            sourceComponent: ChatRecoveryContent {
                messageID: bubble.messageID
                actions: bubble.actions
            }
        }
        Text {
            objectName: "bubbleMetadata"
            Layout.fillWidth: true
            visible: bubble.metadata !== ""
            text: bubble.metadata
            textFormat: Text.PlainText
            color: UI.muted
            font.family: "monospace"
            font.pixelSize: 10
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
