import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// A long message whole, read-only: its pages in a list that lays out only those on view, so that
// a message of megabytes opens and scrolls without holding the window; "Copy" takes all of it.
Popup {
    id: viewer

    required property ChatTranscriptActions actions

    function show(messageID) {
        pages.messageID = messageID
        open()
    }

    objectName: "wholeMessageViewer"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Overlay.overlay ? Math.min(900, Overlay.overlay.width - 80) : 900
    height: Overlay.overlay ? Overlay.overlay.height - 80 : 700
    padding: 16
    onClosed: pages.messageID = ""
    background: Rectangle {
        radius: 14
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
    }

    contentItem: ColumnLayout {
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: "Whole message"
                color: UI.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "wholeMessageLength"
                text: ChatScreenRules.characterCount(pages.wholeLength)
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
            }
            CompactChatButton {
                objectName: "copyWholeMessage"
                text: "Copy"
                onClicked: viewer.actions.copy(pages.messageID)
            }
            CompactChatButton {
                objectName: "closeWholeMessage"
                text: "Close"
                onClicked: viewer.close()
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: pages.loading
            running: visible
        }

        ListView {
            id: list

            objectName: "wholeMessagePages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: ChatWholeMessageModel {
                id: pages

                actions: viewer.actions
            }
            delegate: TextEdit {
                required property string page

                width: list.width - 14
                text: page
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                color: UI.text
                selectionColor: UI.accent
                font.pixelSize: 13
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
