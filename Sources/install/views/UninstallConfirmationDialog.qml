import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The critical alert before an uninstall: what will be removed, and a field whose exact word
// "UNINSTALL" enables the first button.
Rectangle {
    id: dialog

    required property UninstallConfirmationPrompt prompt

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 44
    radius: 14
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: parent.width - 44
        spacing: 12

        RowLayout {
            spacing: 10
            Icon {
                symbol: "exclamationmark.triangle.fill"
                color: UI.red
                size: 22
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: dialog.prompt.message
                color: UI.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
        }
        Text {
            objectName: "informativeText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.prompt.informativeText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            Layout.preferredWidth: 360
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: "Required confirmation:"
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            TextField {
                objectName: "confirmationField"
                Layout.preferredWidth: 360
                placeholderText: "UNINSTALL"
                text: dialog.prompt.typed
                color: UI.text
                placeholderTextColor: UI.muted
                background: Rectangle {
                    radius: 6
                    color: UI.cardSoft
                    border.width: 1
                    border.color: UI.lineSoft
                }
                onTextEdited: dialog.prompt.typed = text
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            SheetActionButton {
                objectName: "confirmUninstall"
                text: dialog.prompt.confirmButton
                primary: true
                enabled: dialog.prompt.confirmEnabled
                // The kit's sheet button does not fade by itself.
                opacity: enabled ? 1 : 0.45
                onClicked: dialog.prompt.confirm()
            }
            SheetActionButton {
                objectName: "cancelUninstall"
                text: dialog.prompt.cancelButton
                onClicked: dialog.prompt.cancel()
            }
        }
    }
}
