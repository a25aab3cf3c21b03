import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The discussions' panel: the heading with the new project and new discussion buttons, the list
// area, and the delete button at its foot.
Rectangle {
    id: frame

    required property ChatSidebarModel model

    radius: 16
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Discussions"
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            Repeater {
                model: [
                    {
                        symbol: "folder.badge.plus",
                        help: "New project"
                    },
                    {
                        symbol: "plus",
                        help: "New discussion"
                    }
                ]
                delegate: AbstractButton {
                    required property var modelData
                    objectName: modelData.help
                    implicitWidth: 22
                    implicitHeight: 22
                    Accessible.name: modelData.help
                    ToolTip.text: modelData.help
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    onClicked: modelData.symbol === "plus" ? InstallerViewModel.chat.newChatSession()
                                                           : InstallerViewModel.chat.newChatProject()
                    contentItem: Icon {
                        symbol: modelData.symbol
                        color: UI.accent
                        size: 13
                    }
                    FocusRing {
                        shown: parent.visualFocus
                        shapeRadius: 4
                    }
                }
            }
        }

        ListView {
            id: discussions

            objectName: "discussionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: frame.model
            delegate: ChatSidebarRow {
                width: discussions.width
                sidebar: frame.model
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            implicitHeight: 1
            color: UI.lineSoft
        }

        AbstractButton {
            objectName: "deleteDiscussion"
            Layout.fillWidth: true
            topPadding: 7
            bottomPadding: 7
            enabled: !InstallerViewModel.chat.chatIsSending
            opacity: enabled ? 1 : 0.5
            Accessible.name: "Delete"
            ToolTip.text: "Delete current discussion"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onClicked: InstallerViewModel.chat.deleteSelectedChatSession()
            background: Rectangle {
                radius: 10
                color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.07)
                border.width: 1
                border.color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.16)
            }
            contentItem: RowLayout {
                spacing: 5
                Item { Layout.fillWidth: true }
                Icon {
                    symbol: "trash"
                    color: UI.red
                    size: 11
                }
                Text {
                    text: "Delete"
                    color: UI.red
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 10
            }
        }
    }
}
