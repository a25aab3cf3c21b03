import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.Board

// The card editor's automation: the switch, and while it is on the schedule, the zone of a
// one-shot time, the presets and the delivery. Switched off, the sections hide but keep their
// fields, which are saved with the card.
Rectangle {
    id: card

    required property KanbanTaskEditorModel model
    // The width the pill grids share, as the sheet knows it before its layouts run.
    property real availableWidth: width - 24

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: UI.card
    border.color: UI.lineSoft
    border.width: 1

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Switch {
            id: automation

            objectName: "automationSwitch"
            text: "Automation setup"
            checked: InstallerViewModel.board.kanbanEditorCronEnabled
            onToggled: InstallerViewModel.board.kanbanEditorCronEnabled = checked
            font.pixelSize: 13
            font.weight: Font.DemiBold
            contentItem: Text {
                leftPadding: automation.indicator.width + automation.spacing
                textFormat: Text.PlainText
                text: automation.text
                font: automation.font
                color: UI.text
                verticalAlignment: Text.AlignVCenter
            }
            FocusRing {
                shown: automation.visualFocus
                shapeRadius: 4
            }
        }

        ColumnLayout {
            objectName: "automationSections"
            Layout.fillWidth: true
            visible: InstallerViewModel.board.kanbanEditorCronEnabled
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: "Saving this task creates or updates a real Cron Job. It runs at the configured time, no matter where the card is on the board."
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            ScheduleRow {
                Layout.fillWidth: true
                kindIndex: card.model.scheduleKindIndex
                isOneShot: card.model.isOneShot
                value: InstallerViewModel.board.kanbanEditorScheduleValue
                prompt: card.model.schedulePrompt
                atDate: InstallerViewModel.board.kanbanEditorAtDate
                onKindActivated: index => card.model.chooseScheduleKind(index)
                onValueEdited: value => InstallerViewModel.board.kanbanEditorScheduleValue = value
                onAtDatePicked: date => InstallerViewModel.board.kanbanEditorAtDate = date
            }
            TimeZoneSection {
                objectName: "timeZoneSection"
                Layout.fillWidth: true
                visible: card.model.isOneShot
                options: card.model.zoneOptions
                currentIndex: card.model.zoneIndex
                caption: card.model.runOnceCaption
                onActivated: index => card.model.chooseZone(index)
            }
            PresetPillGrid {
                objectName: "schedulePresets"
                Layout.fillWidth: true
                visible: !card.model.isOneShot
                pillNamePrefix: "presetPill"
                availableWidth: card.availableWidth
                pills: card.model.presets
                onChosen: index => card.model.choosePreset(index)
            }
            DeliveryHeading {
                Layout.fillWidth: true
                refreshing: InstallerViewModel.channels.channelsIsLoading
                onRefreshRequested: InstallerViewModel.channels.refreshChannels()
            }
            DeliveryModeControl {
                Layout.fillWidth: true
                currentIndex: card.model.deliveryModeIndex
                onActivated: index => card.model.chooseDeliveryMode(index)
            }
            ColumnLayout {
                objectName: "channelDelivery"
                Layout.fillWidth: true
                visible: card.model.choosesChannel
                spacing: 10
                DeliveryChannelRow {
                    Layout.fillWidth: true
                    options: card.model.channelOptions
                    currentIndex: card.model.channelIndex
                    account: InstallerViewModel.board.kanbanEditorDeliveryAccount
                    onChannelActivated: index => card.model.chooseChannel(index)
                    onAccountEdited: account => InstallerViewModel.board.kanbanEditorDeliveryAccount = account
                }
                DestinationField {
                    Layout.fillWidth: true
                    text: InstallerViewModel.board.kanbanEditorDeliveryTo
                    prompt: "Destination optional until Cron creation"
                    heading: ""
                    destinations: card.model.destinations
                    availableWidth: card.availableWidth
                    onEdited: text => InstallerViewModel.board.kanbanEditorDeliveryTo = text
                    onDestinationChosen: index => card.model.chooseDestination(index)
                }
            }
        }
    }
}
