import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Window
import Quillmere.Shell
import Quillmere.Chat

// The input card at the foot of the chat: the next message's text, the image buttons and the one
// round button that sends the message or stops the running turn.
Rectangle {
    id: composer

    readonly property var sendLook: ChatScreenRules.sendButtonLook(InstallerViewModel.chat.chatIsSending,
                                                                   InstallerViewModel.chat.chatInput,
                                                                   InstallerViewModel.chat.chatImagePath)

    implicitHeight: Math.max(104, column.implicitHeight + 26)
    radius: 22
    color: UI.cardSoft
    border.width: 1
    border.color: UI.line

    function roleColor(role) {
        return role === "red" ? UI.red : role === "white" ? "white" : role === "text" ? UI.text
             : role === "card" ? UI.card : role === "lineSoft" ? UI.lineSoft : UI.muted
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 12
        spacing: 12

        ChatImagePreview {
            objectName: "composerImagePreview"
            Layout.fillWidth: true
            visible: InstallerViewModel.chat.chatImagePath !== ""
            path: InstallerViewModel.chat.chatImagePath
        }

        LargePromptEditor {
            id: editor

            objectName: "chatEditor"
            Layout.fillWidth: true
            // One line high, and taller with each line typed up to five, so that a line break
            // never scrolls the first line half out of view; past five lines it scrolls.
            Layout.preferredHeight: Math.min(112, Math.max(42, editor.textArea.implicitHeight))
            placeholder: "Message OpenClaw..."
            fontSize: 15
            text: InstallerViewModel.chat.chatInput
            onEdited: text => InstallerViewModel.chat.chatInput = text
            onSubmitted: InstallerViewModel.chat.sendChatComposerMessage()
        }

        PromptSizeIndicator {
            objectName: "promptSize"
            text: InstallerViewModel.chat.chatInput
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Repeater {
                model: [
                    {
                        symbol: "plus",
                        help: "Attach image",
                        enabled: true
                    },
                    {
                        symbol: "clipboard",
                        help: "Paste image from clipboard",
                        enabled: true
                    },
                    {
                        symbol: "globe",
                        help: "Web context",
                        enabled: false
                    },
                    {
                        symbol: "apps.iphone",
                        help: "Apps",
                        enabled: false
                    }
                ]
                delegate: AbstractButton {
                    required property var modelData
                    objectName: "composerIcon-" + modelData.symbol
                    implicitWidth: 26
                    implicitHeight: 26
                    enabled: modelData.enabled
                    opacity: enabled ? 1 : 0.45
                    Accessible.name: modelData.help
                    ToolTip.text: modelData.help
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    onClicked: modelData.symbol === "plus" ? attachPanel.open()
                                                           : InstallerViewModel.chat.pasteChatImageFromClipboard()
                    contentItem: Icon {
                        symbol: modelData.symbol
                        color: UI.muted
                        size: 17
                    }
                    FocusRing {
                        shown: parent.visualFocus
                        shapeRadius: 4
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }
            AbstractButton {
                objectName: "sendStopButton"
                implicitWidth: 34
                implicitHeight: 34
                enabled: composer.sendLook.enabled
                Accessible.name: composer.sendLook.tooltip
                ToolTip.text: composer.sendLook.tooltip
                ToolTip.visible: hovered
                ToolTip.delay: 500
                onClicked: InstallerViewModel.chat.chatIsSending ? InstallerViewModel.chat.stopChatGeneration()
                                                            : InstallerViewModel.chat.sendChatComposerMessage()
                background: Rectangle {
                    radius: width / 2
                    color: composer.roleColor(composer.sendLook.fillRole)
                }
                contentItem: Icon {
                    symbol: composer.sendLook.icon
                    color: composer.roleColor(composer.sendLook.symbolRole)
                    size: composer.sendLook.icon === "stop.fill" ? 14 : 18
                }
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: parent.height / 2
                }
            }
        }
    }

    FileDialog {
        id: attachPanel

        objectName: "attachImagePanel"
        title: "Attach image"
        // The screen is often made before it is put into the window: follow the window it lands in.
        parentWindow: composer.Window.window
        fileMode: FileDialog.OpenFile
        nameFilters: ChatComposerRules.imageNameFilters()
        onAccepted: InstallerViewModel.chat.attachChatImage(ChatComposerRules.localPath(selectedFile))
    }
}
