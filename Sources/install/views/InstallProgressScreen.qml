import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The install progress: the seven stages as a timeline, the overall progress, the shared log and
// the model download; after a failure the whole run can be tried again.
Item {
    id: progressScreen

    property InstallScreensModel screen: InstallScreensModel {
        state: InstallerViewModel.install
        modelChoice: InstallerViewModel.models
        localModelChoice: InstallerViewModel.localModels
        updates: InstallerViewModel.updates
        core: InstallerViewModel.core
    }

    // The log group starts closed.
    property alias logsOpen: logsToggle.checked

    implicitHeight: card.implicitHeight

    component Bar: Rectangle {
        property real value: 0
        Layout.fillWidth: true
        implicitHeight: 6
        radius: 3
        color: UI.lineSoft
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, parent.value))
            height: parent.height
            radius: 3
            color: UI.accent
        }
    }

    Rectangle {
        id: card
        x: Math.max(0, (parent.width - width) / 2)
        width: Math.min(600, parent.width)
        implicitHeight: column.implicitHeight + 36
        radius: 18
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 18
            spacing: 12

            Text {
                objectName: "screenTitle"
                text: "Step 3: Installing"
                color: UI.text
                font.family: UI.roundedFamily
                font.pixelSize: 30
                font.weight: Font.Bold
            }
            Bar {
                objectName: "overallProgress"
                value: progressScreen.screen.progress
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RepeatedRows {
                    spacing: 8
                    Repeater {
                        model: progressScreen.screen.timelineRows
                        delegate: InstallTimelineRow {
                            width: parent ? parent.width : 0
                            required property var modelData
                            objectName: "timeline:" + modelData.title
                            Layout.fillWidth: true
                            index: modelData.index
                            title: modelData.title
                            icon: modelData.icon
                            tint: modelData.tint
                            label: modelData.label
                            settled: modelData.settled
                        }
                    }
                }
            }
            // Why the install stopped, so that the reason needs no search through the logs.
            Text {
                objectName: "failureLine"
                visible: text !== ""
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: progressScreen.screen.failureLine
                color: UI.red
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            AbstractButton {
                id: logsToggle
                objectName: "installationLogsToggle"
                checkable: true
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        symbol: logsToggle.checked ? "chevron.down" : "chevron.right"
                        color: UI.muted
                        size: 10
                    }
                    Text {
                        text: "Installation logs"
                        color: UI.text
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                FocusRing {
                    shown: logsToggle.visualFocus
                    shapeRadius: 4
                }
            }
            ScrollView {
                objectName: "installationLogs"
                visible: logsToggle.checked
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                clip: true
                contentWidth: availableWidth
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: InstallerViewModel.core.logs
                    color: UI.muted
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 6
                Text {
                    objectName: "downloadLine"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: progressScreen.screen.downloadLine
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                Bar {
                    value: InstallerViewModel.core.downloadProgress
                }
                Text {
                    objectName: "downloadPercent"
                    textFormat: Text.PlainText
                    text: progressScreen.screen.downloadPercent
                    color: UI.muted
                    font.pixelSize: 12
                }
            }
            RowLayout {
                spacing: 10
                CTAButton {
                    objectName: "backToSetup"
                    text: "Back to setup"
                    onClicked: InstallerViewModel.core.screen = Navigation.Options
                }
                CTAButton {
                    objectName: "retryFailedStep"
                    visible: progressScreen.screen.hasFailedStep
                    text: "Retry failed step"
                    primary: true
                    onClicked: InstallerViewModel.install.runOpenClawGuidedSetup()
                }
            }
        }
    }
}
