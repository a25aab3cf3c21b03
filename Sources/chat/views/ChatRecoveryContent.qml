import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// What a failed turn shows instead of its text: what went wrong in plain words, the one repair
// that fits, help, and the error itself folded away under "Technical details".
ColumnLayout {
    id: card

    required property string messageID
    required property ChatTranscriptActions actions

    readonly property var plan: actions.revision, actions.recoveryCard(messageID)
    property bool detailsOpen: false

    spacing: 10

    RowLayout {
        spacing: 6

        Icon {
            symbol: card.plan.icon || ""
            color: UI.red
            size: 14
        }
        Text {
            objectName: "recoveryTitle"
            Layout.fillWidth: true
            text: card.plan.title || ""
            textFormat: Text.PlainText
            color: UI.red
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }

    Text {
        objectName: "recoveryExplanation"
        Layout.fillWidth: true
        text: card.plan.explanation || ""
        textFormat: Text.PlainText
        color: UI.text
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    RowLayout {
        spacing: 8

        CompactChatButton {
            objectName: "recoveryFirstButton"
            primary: true
            text: card.plan.running ? "Recovering..." : (card.plan.firstLabel || "")
            symbol: card.plan.running ? "" : (card.plan.firstIcon || "")
            enabled: !InstallerViewModel.chat.chatIsSending
            leftPadding: card.plan.running ? 13 + 14 + 7 : 13
            onClicked: card.actions.performRecovery(card.messageID)

            WaitingIndicator {
                objectName: "recoveryProgress"
                visible: card.plan.running === true
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 13
                width: 14
                height: 14
            }
        }
        CompactChatButton {
            objectName: "recoveryHelpButton"
            text: "Open Help"
            symbol: "cross.case.fill"
            enabled: card.plan.running !== true
            onClicked: card.actions.openRecoveryHelp(card.messageID)
        }
    }

    AbstractButton {
        objectName: "technicalDetailsToggle"
        onClicked: card.detailsOpen = !card.detailsOpen
        contentItem: RowLayout {
            spacing: 4
            Icon {
                symbol: card.detailsOpen ? "chevron.down" : "chevron.right"
                color: UI.muted
                size: 9
            }
            Text {
                text: "Technical details"
                color: UI.muted
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        FocusRing {
            shown: parent.visualFocus
            shapeRadius: 4
        }
    }

    TextEdit {
        objectName: "technicalDetails"
        visible: card.detailsOpen
        Layout.fillWidth: true
        Layout.topMargin: 5
        text: card.plan.details || ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: UI.muted
        font.family: "monospace"
        font.pixelSize: 10
    }
}
