import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.RoutedChat

// The foot of the routed-chat screen: the request's editor, the route it would take once the
// local router has previewed it, the guide and the two buttons. The text lives in the draft.
ColumnLayout {
    id: area

    required property RoutedChatScreenModel screen

    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 86
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        RoutedChatComposer {
            objectName: "routedComposer"
            anchors.fill: parent
            anchors.margins: 8
            text: area.screen.chat.draft
            editable: area.screen.editorEditable
            onEdited: text => area.screen.chat.draft = text
            onSend: text => area.screen.sendText(text)
        }
    }
    Loader {
        // Only while a preview fits the draft as it stands.
        objectName: "routePreview"
        Layout.fillWidth: true
        active: area.screen.routePreview !== undefined && area.screen.routePreview !== null
        visible: active
        sourceComponent: RoutedRouteCard {
            lines: area.screen.routePreview
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: "Enter to send · Shift+Enter for a new line. Text chat only: this beta cannot open websites for you. Long prompts use their beginning and end for the local decision; the complete message goes to the selected chat model."
            wrapMode: Text.Wrap
            color: UI.muted
            font.pixelSize: 10
        }
        CompactChatButton {
            objectName: "previewRouteButton"
            text: "Preview local route"
            enabled: area.screen.previewEnabled
            onClicked: area.screen.previewRoute()
        }
        CompactChatButton {
            objectName: "sendButton"
            primary: true
            text: "Send"
            enabled: area.screen.sendEnabled
            onClicked: area.screen.sendDraft()
        }
    }
}
