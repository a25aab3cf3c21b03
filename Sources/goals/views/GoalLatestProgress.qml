import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The agent's newest answer (or error) in the goal discussion, and the way to the discussion.
// Nothing at all while there is none.
GoalSectionCard {
    id: card

    required property GoalCenterScreenModel screen

    visible: screen.hasLatestResult
    spacing: 9

    RowLayout {
        Layout.fillWidth: true
        ButtonLabel {
            objectName: "latestProgressTitle"
            text: card.screen.working ? "Model is working now" : "Latest progress"
            symbol: card.screen.working ? "sparkles" : "text.bubble"
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        WaitingIndicator {
            visible: card.screen.working
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        Item { Layout.fillWidth: true }
        CompactChatButton {
            objectName: "openDiscussionButton"
            text: "Open discussion"
            onClicked: card.screen.openDiscussion()
        }
    }
    TextEdit {
        objectName: "latestResultText"
        Layout.fillWidth: true
        text: card.screen.latestResultText
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: card.screen.latestResultIsError ? UI.red : UI.text
        selectionColor: UI.accent
        font.pixelSize: 12
    }
}
