import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// "Remove Developer project?": the window's alert for the removal candidate. Only the list entry
// goes; the folder stays.
Rectangle {
    id: alert

    property DeveloperScreenModel workspace: DeveloperScreenModel {
        state: InstallerViewModel.developer
        chat: InstallerViewModel.chat
        models: InstallerViewModel.models
        localModels: InstallerViewModel.localModels
    }

    implicitWidth: 420
    implicitHeight: content.implicitHeight + 40
    radius: 14
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Text {
            objectName: "alertTitle"
            text: "Remove Developer project?"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            text: alert.workspace.removeMessage
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item {
                Layout.fillWidth: true
            }
            CTAButton {
                objectName: "cancelRemoveButton"
                text: "Cancel"
                onClicked: alert.workspace.closeRemoveAlert()
            }
            CTAButton {
                objectName: "confirmRemoveButton"
                text: "Remove project"
                labelColor: UI.red
                Accessible.description: "Destructive"
                onClicked: alert.workspace.confirmRemove()
            }
        }
    }
}
