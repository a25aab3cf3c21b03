import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation

// The job editor: a new scheduled job, or the changes to a listed one, written into the state
// object's job form and handed to it by the confirming button. The form scrolls when the window
// is lower than the sheet, so the footer's button always stays in reach.
Rectangle {
    id: sheet

    property CronJobEditorModel model: CronJobEditorModel {
        state: InstallerViewModel.cron
    }

    implicitWidth: 680
    implicitHeight: header.implicitHeight + form.implicitHeight + footer.implicitHeight + 2 * content.spacing + 44
    color: UI.bg

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 22
        spacing: 18

        EditorHeaderRow {
            id: header

            Layout.fillWidth: true
            title: sheet.model.title
            subtitle: sheet.model.subtitle
            onCancelled: sheet.model.cancel()
        }

        Flickable {
            id: scroller

            objectName: "cronEditorScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: form.implicitHeight
            contentWidth: width
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: form

                // From the sheet's own width, known before any layout runs, so that the pill grids
                // take their final height in the first frame.
                width: sheet.width - 2 * content.anchors.margins - (scroller.contentHeight > scroller.height ? 12 : 0)
                spacing: 12

                CronFormField {
                    objectName: "jobNameField"
                    Layout.fillWidth: true
                    title: "Job name"
                    prompt: "Daily inbox check"
                    text: InstallerViewModel.cron.cronCreateName
                    onEdited: text => InstallerViewModel.cron.cronCreateName = text
                }

                AgentPickerSection {
                    Layout.fillWidth: true
                    options: sheet.model.agentOptions
                    currentIndex: sheet.model.agentIndex
                    onActivated: index => sheet.model.chooseAgent(index)

                    RowLayout {
                        objectName: "agentBadges"
                        visible: sheet.model.agentFound
                        spacing: 8
                        Repeater {
                            model: sheet.model.agentBadges
                            delegate: CapsuleBadge {
                                required property var modelData
                                required property int index

                                objectName: "agentBadge" + index
                                label: modelData.label
                                icon: modelData.icon
                                tint: UI[modelData.tint]
                            }
                        }
                    }
                    Text {
                        objectName: "agentModelLine"
                        Layout.fillWidth: true
                        visible: sheet.model.agentModelLine !== ""
                        text: sheet.model.agentModelLine
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 11
                        elide: Text.ElideMiddle
                    }
                    Text {
                        objectName: "agentsLoadingLine"
                        visible: sheet.model.showsAgentsLoading
                        text: "Loading agents..."
                        color: UI.muted
                        font.pixelSize: 11
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    FormSectionLabel {
                        text: "Schedule"
                    }
                    ScheduleRow {
                        Layout.fillWidth: true
                        kindIndex: sheet.model.scheduleKindIndex
                        isOneShot: sheet.model.isOneShot
                        value: InstallerViewModel.cron.cronCreateScheduleValue
                        prompt: sheet.model.schedulePrompt
                        atDate: InstallerViewModel.cron.cronCreateAtDate
                        onKindActivated: index => sheet.model.chooseScheduleKind(index)
                        onValueEdited: value => InstallerViewModel.cron.cronCreateScheduleValue = value
                        onAtDatePicked: date => InstallerViewModel.cron.cronCreateAtDate = date
                    }
                    TimeZoneSection {
                        objectName: "timeZoneSection"
                        Layout.fillWidth: true
                        visible: sheet.model.isOneShot
                        options: sheet.model.zoneOptions
                        currentIndex: sheet.model.zoneIndex
                        caption: sheet.model.runOnceCaption
                        onActivated: index => sheet.model.chooseZone(index)
                    }
                    PresetPillGrid {
                        objectName: "schedulePresets"
                        Layout.fillWidth: true
                        visible: !sheet.model.isOneShot
                        pillNamePrefix: "presetPill"
                        availableWidth: form.width
                        pills: sheet.model.presets
                        onChosen: index => sheet.model.choosePreset(index)
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    DeliveryHeading {
                        Layout.fillWidth: true
                        refreshing: InstallerViewModel.channels.channelsIsLoading
                        onRefreshRequested: InstallerViewModel.channels.refreshChannels()
                    }
                    DeliveryModeControl {
                        Layout.fillWidth: true
                        currentIndex: sheet.model.deliveryModeIndex
                        onActivated: index => sheet.model.chooseDeliveryMode(index)
                    }
                    Text {
                        objectName: "deliverySummary"
                        Layout.fillWidth: true
                        text: sheet.model.deliverySummary
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                    ColumnLayout {
                        objectName: "channelDelivery"
                        Layout.fillWidth: true
                        visible: sheet.model.choosesChannel
                        spacing: 12
                        DeliveryChannelRow {
                            Layout.fillWidth: true
                            options: sheet.model.channelOptions
                            currentIndex: sheet.model.channelIndex
                            account: InstallerViewModel.cron.cronCreateDeliveryAccount
                            onChannelActivated: index => sheet.model.chooseChannel(index)
                            onAccountEdited: account => InstallerViewModel.cron.cronCreateDeliveryAccount = account
                        }
                        DestinationField {
                            Layout.fillWidth: true
                            text: InstallerViewModel.cron.cronCreateDeliveryTo
                            prompt: "Destination required: Telegram chatId, Discord channel/user, phone number..."
                            destinations: sheet.model.destinations
                            availableWidth: form.width
                            onEdited: text => InstallerViewModel.cron.cronCreateDeliveryTo = text
                            onDestinationChosen: index => sheet.model.chooseDestination(index)
                        }
                        Text {
                            objectName: "noChannelNotice"
                            Layout.fillWidth: true
                            visible: !sheet.model.hasUsableChannel
                            text: "No configured channel found yet. Connect Telegram, Discord, Slack or another channel first, then refresh."
                            color: UI.orange
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                }

                LabelledTextEditor {
                    objectName: "messageEditor"
                    Layout.fillWidth: true
                    label: "Agent message"
                    editorHeight: 130
                    text: InstallerViewModel.cron.cronCreateMessage
                    onEdited: text => InstallerViewModel.cron.cronCreateMessage = text
                }

                EditorErrorBanner {
                    objectName: "editorErrorBox"
                    Layout.fillWidth: true
                    text: InstallerViewModel.cron.cronCreateError
                }
            }
        }

        RowLayout {
            id: footer

            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "scheduleHelp"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: sheet.model.scheduleHelp
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            SheetActionButton {
                objectName: "saveJobButton"
                primary: true
                text: sheet.model.saveLabel
                enabled: !InstallerViewModel.cron.cronCreateIsRunning
                onClicked: InstallerViewModel.cron.createCronJobFromForm()
            }
        }
    }
}
