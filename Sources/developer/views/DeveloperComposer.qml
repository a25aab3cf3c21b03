import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// The developer request's composer: the attached image, the editor (Ctrl+Return sends, Return
// breaks the line), the large-prompt warning, the attach, paste and checks actions and Send/Stop.
Rectangle {
    id: composer

    required property DeveloperScreenModel workspace

    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        ChatImagePreview {
            objectName: "developerImagePreview"
            Layout.fillWidth: true
            visible: composer.workspace.showsImage
            path: InstallerViewModel.chat.developerImagePath
            developer: true
        }
        LargePromptEditor {
            id: editor

            objectName: "developerPromptEditor"
            Layout.fillWidth: true
            // Taller with each line typed up to five, so that a line break never scrolls the
            // first line half out of view.
            Layout.preferredHeight: Math.min(112, Math.max(46, editor.textArea.implicitHeight))
            text: InstallerViewModel.chat.developerInput
            placeholder: "Ask OpenClaw to build, fix, or improve the app..."
            fontSize: 14
            onEdited: value => InstallerViewModel.chat.developerInput = value
            onSubmitted: composer.workspace.send()
        }
        PromptSizeIndicator {
            text: InstallerViewModel.chat.developerInput
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            DeveloperIconButton {
                objectName: "attachFileButton"
                symbol: "paperclip"
                onClicked: imagePanel.open()
            }
            DeveloperIconButton {
                objectName: "pasteImageButton"
                symbol: "clipboard"
                onClicked: composer.workspace.pasteImage()
            }
            DeveloperIconButton {
                objectName: "projectChecksButton"
                symbol: "terminal"
                onClicked: composer.workspace.prepareProjectChecks()
            }
            DeveloperIconButton {
                objectName: "attachImageButton"
                symbol: "photo"
                onClicked: imagePanel.open()
            }
            Rectangle {
                objectName: "freshContextBadge"
                visible: InstallerViewModel.developer.developerFreshContextEnabled
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: Qt.rgba(UI.green.r, UI.green.g, UI.green.b, 0.12)
                Accessible.name: "Fresh context enabled"
                ToolTip.text: "Fresh context is enabled for the next request"
                ToolTip.visible: badgeHover.hovered
                ToolTip.delay: 500
                HoverHandler {
                    id: badgeHover
                }
                Icon {
                    anchors.centerIn: parent
                    symbol: "sparkles"
                    color: UI.green
                    size: 11
                }
            }
            Item {
                Layout.fillWidth: true
            }
            SheetActionButton {
                objectName: "developerSendButton"
                // Narrower than a sheet's main button when the column is, so that it stays in
                // the composer beside the five tools at the window's smallest size.
                Layout.fillWidth: true
                Layout.minimumWidth: 100
                Layout.maximumWidth: implicitWidth
                primary: true
                text: InstallerViewModel.chat.chatIsSending ? "Stop" : "Send"
                symbol: InstallerViewModel.chat.chatIsSending ? "stop.fill" : "arrow.up"
                enabled: composer.workspace.sendEnabled
                opacity: enabled ? 1 : 0.45
                ToolTip.text: composer.workspace.sendTooltip
                ToolTip.visible: hovered
                ToolTip.delay: 500
                onClicked: composer.workspace.sendOrStop()
            }
        }
    }

    FileDialog {
        id: imagePanel

        objectName: "developerImagePanel"
        title: "Attach image to Developer"
        parentWindow: composer.Window.window
        fileMode: FileDialog.OpenFile
        nameFilters: ChatComposerRules.imageNameFilters()
        onAccepted: composer.workspace.attachImage(selectedFile)
    }
}
