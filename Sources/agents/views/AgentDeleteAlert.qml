import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// "Delete this agent?": the window's alert for the deletion candidate. "Delete Agent" runs the
// deletion; either button closes the alert.
Rectangle {
    id: alert

    property AgentsScreenModel screen: AgentsScreenModel {
        state: InstallerViewModel.agents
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
            text: "Delete this agent?"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: alert.screen.deleteMessage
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
                objectName: "cancelDeleteButton"
                text: "Cancel"
                onClicked: {
                    InstallerViewModel.agents.showAgentDeleteConfirmation = false
                }
            }
            CTAButton {
                objectName: "confirmDeleteButton"
                text: "Delete Agent"
                labelColor: UI.red
                Accessible.description: "Destructive"
                onClicked: {
                    InstallerViewModel.agents.showAgentDeleteConfirmation = false
                    InstallerViewModel.agents.deletePendingAgent()
                }
            }
        }
    }
}
