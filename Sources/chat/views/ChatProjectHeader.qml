import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// A project's header in its colour: the disclosure, its symbol, its title (a field while it is
// edited), the number of its discussions and its menu of edit, symbols, colours and delete.
Rectangle {
    id: header

    required property int row
    required property string title
    required property string icon
    required property color tone
    required property int count
    required property bool expanded
    required property bool editing
    required property ChatSidebarModel sidebar

    implicitHeight: content.implicitHeight + 14
    radius: 10
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.32)

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 7

        AbstractButton {
            implicitWidth: 12
            implicitHeight: 12
            Accessible.name: header.expanded ? "Collapse" : "Expand"
            onClicked: header.sidebar.activate(header.row)
            contentItem: Icon {
                symbol: header.expanded ? "chevron.down" : "chevron.right"
                color: UI.text
                size: 10
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
        Icon {
            objectName: "projectIcon"
            symbol: header.icon
            color: header.tone
            size: 13
        }
        Text {
            objectName: "projectTitle"
            Layout.fillWidth: true
            visible: !header.editing
            text: header.title
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            MouseArea {
                anchors.fill: parent
                onClicked: header.sidebar.activate(header.row)
                onDoubleClicked: header.sidebar.beginEditing(header.row)
            }
        }
        TextField {
            objectName: "projectTitleField"
            Layout.fillWidth: true
            visible: header.editing
            placeholderText: "Project name"
            text: InstallerViewModel.chat.editingChatProjectTitle
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            padding: 0
            background: null
            onTextEdited: InstallerViewModel.chat.editingChatProjectTitle = text
            onAccepted: header.sidebar.commitEditing()
            Component.onCompleted: if (visible) forceActiveFocus()
        }
        Text {
            objectName: "projectCount"
            Layout.leftMargin: 4
            text: header.count
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
        }
        AbstractButton {
            objectName: "projectMenu"
            implicitWidth: 20
            implicitHeight: 18
            Accessible.name: "Project actions"
            onClicked: projectMenu.open()
            contentItem: Icon {
                symbol: "ellipsis"
                color: UI.muted
                size: 12
            }
            ChatProjectMenu {
                id: projectMenu

                row: header.row
                sidebar: header.sidebar
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
    }
}
