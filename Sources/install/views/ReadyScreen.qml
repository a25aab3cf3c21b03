import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The end of a guided install: what the run did to each component, four next steps and the ways
// to the dashboard, LM Studio, the updates and Home.
Item {
    id: ready

    property InstallScreensModel screen: InstallScreensModel {
        state: InstallerViewModel.install
        modelChoice: InstallerViewModel.models
        localModelChoice: InstallerViewModel.localModels
        updates: InstallerViewModel.updates
        core: InstallerViewModel.core
    }

    implicitHeight: card.implicitHeight + 20

    component Panel: Rectangle {
        id: panel
        default property alias content: panelColumn.data
        property string heading
        Layout.fillWidth: true
        implicitHeight: panelColumn.implicitHeight + 28
        radius: 12
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ColumnLayout {
            id: panelColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: panel.heading
                color: UI.accent
                font.family: UI.roundedFamily
                font.pixelSize: 11
                font.weight: Font.Bold
            }
        }
    }

    Rectangle {
        id: card
        x: Math.max(0, (parent.width - width) / 2)
        width: Math.min(900, parent.width)
        implicitHeight: column.implicitHeight + 44
        radius: 18
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 22
            spacing: 20

            RowLayout {
                spacing: 12
                Icon { symbol: "checkmark.seal.fill"; color: UI.accent; size: 36 }
                ColumnLayout {
                    spacing: 2
                    Text {
                        objectName: "screenTitle"
                        text: "Installation complete!"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 30
                        font.weight: Font.Bold
                    }
                    Text {
                        text: "Everything is configured and ready to go."
                        color: UI.muted
                        font.pixelSize: 15
                    }
                }
            }
            Panel {
                heading: "WHAT WAS INSTALLED"
                Repeater {
                    model: ready.screen.readyRows
                    delegate: StatusRow {
                        required property var modelData
                        objectName: "status:" + modelData.title
                        Layout.fillWidth: true
                        title: modelData.title
                        label: modelData.label
                        mark: modelData.mark
                        icon: modelData.icon
                    }
                }
            }
            Panel {
                heading: "NEXT STEPS"
                Repeater {
                    model: ready.screen.nextSteps
                    delegate: NextStepRow {
                        required property var modelData
                        objectName: "nextStep:" + modelData.number
                        Layout.fillWidth: true
                        number: modelData.number
                        title: modelData.title
                        detail: modelData.detail
                    }
                }
            }
            Panel {
                heading: "LAUNCH"
                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    spacing: 10
                    CTAButton {
                        objectName: "openDashboard"
                        text: "OPEN OPENCLAW DASHBOARD"
                        primary: true
                        onClicked: InstallerViewModel.models.refreshTokenAndOpenDashboard()
                    }
                    CTAButton {
                        objectName: "openLMStudio"
                        visible: ready.screen.showsOpenLMStudio
                        text: "Open LM Studio"
                        onClicked: InstallerViewModel.install.openLMStudio()
                    }
                    CTAButton {
                        objectName: "updateCenter"
                        text: "Update center"
                        onClicked: InstallerViewModel.core.screen = Navigation.Updates
                    }
                }
                Text {
                    objectName: "dashboardOpenMessage"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: InstallerViewModel.models.dashboardOpenMessage
                    color: UI.orange
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                // Where LM Studio is started from where it is found: whether it opened, or why not.
                Text {
                    objectName: "lmStudioOpenMessage"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: InstallerViewModel.install.lmStudioOpenMessage
                    color: UI.muted
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
            CTAButton {
                objectName: "backToHome"
                Layout.alignment: Qt.AlignHCenter
                text: "← Back to Home"
                onClicked: InstallerViewModel.core.screen = Navigation.Home
            }
        }
    }
}
