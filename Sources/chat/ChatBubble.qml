import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// One message of the transcript: who wrote it, the model that answered, whether it is pinned, its
// text and its technical details. A user's message sits at the trailing edge, others leading.
Item {
    id: bubble

    required property string messageID
    required property string role
    required property string text
    required property string modelName
    required property string metadata
    required property bool pinned

    readonly property string kind: ChatScreenRules.bubbleKind(role)

    implicitHeight: card.implicitHeight
    width: ListView.view ? ListView.view.width : implicitWidth

    Rectangle {
        id: card

        readonly property real widest: Math.min(760, bubble.width - 80)

        anchors.right: bubble.kind === "user" ? parent.right : undefined
        anchors.left: bubble.kind === "user" ? undefined : parent.left
        width: Math.min(widest, Math.max(column.implicitWidth, 200) + 24)
        implicitHeight: column.implicitHeight + 24
        radius: 14
        color: bubble.kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.16)
             : bubble.kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.08) : UI.card
        border.width: 1
        border.color: bubble.kind === "user" ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.22)
                    : bubble.kind === "error" ? Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.35) : Qt.rgba(0, 0, 0, 0.06)

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            RowLayout {
                spacing: 7

                Icon {
                    symbol: ChatScreenRules.bubbleIcon(bubble.role)
                    color: bubble.kind === "error" ? UI.red : UI.muted
                    size: 11
                }
                Text {
                    objectName: "bubbleLabel"
                    text: ChatScreenRules.bubbleLabel(bubble.role)
                    color: bubble.kind === "error" ? UI.red : UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                ChatInfoPill {
                    objectName: "modelChip"
                    visible: ChatScreenRules.showsModelChip(bubble.role, bubble.modelName)
                    text: bubble.modelName
                    icon: "cpu"
                    maximumTextWidth: 200
                }
                ChatInfoPill {
                    objectName: "pinnedChip"
                    visible: bubble.pinned
                    text: "Pinned"
                    icon: "pin.fill"
                }
            }
            TextEdit {
                objectName: "bubbleText"
                Layout.fillWidth: true
                Layout.preferredWidth: Math.min(implicitWidth, card.widest - 24)
                text: bubble.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: UI.text
                font.pixelSize: 14
            }
            Text {
                objectName: "detailsLine"
                Layout.fillWidth: true
                visible: bubble.metadata !== ""
                text: bubble.metadata
                color: UI.muted
                font.pixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
