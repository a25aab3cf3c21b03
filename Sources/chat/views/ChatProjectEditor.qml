import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// Under an edited project's header: its brief, and Save and Cancel for the title and brief both.
ColumnLayout {
    id: editor

    required property ChatSidebarModel sidebar

    spacing: 7

    TextArea {
        id: brief

        objectName: "projectBriefField"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 4
        Layout.minimumHeight: 2 * font.pixelSize * 1.3 + 16
        Layout.maximumHeight: 5 * font.pixelSize * 1.3 + 16
        placeholderText: "Project brief"
        placeholderTextColor: UI.muted
        text: InstallerViewModel.chat.editingChatProjectBrief
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: UI.text
        font.pixelSize: 11
        padding: 8
        background: Rectangle {
            radius: 9
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
        }
        onTextChanged: if (text !== InstallerViewModel.chat.editingChatProjectBrief) InstallerViewModel.chat.editingChatProjectBrief = text
        // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
        Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(brief, event.key, event.modifiers)
        Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(brief, event.key, event.modifiers)
    }
    RowLayout {
        Layout.leftMargin: 12
        Layout.bottomMargin: 4
        spacing: 8
        AbstractButton {
            objectName: "saveProjectButton"
            onClicked: editor.sidebar.commitEditing()
            contentItem: Text {
                text: "Save"
                color: UI.accent
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
        AbstractButton {
            objectName: "cancelProjectButton"
            onClicked: editor.sidebar.cancelEditing()
            contentItem: Text {
                text: "Cancel"
                color: UI.muted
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
