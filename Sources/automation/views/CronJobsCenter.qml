import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation

// The Cron Jobs screen: the counts, whether automation is ready, the latest run started here, the
// searchable job list and the activity of the job actions. Only the list and the activity scroll.
Rectangle {
    id: center

    // The screen's reading of the state object; a page may hand in its own.
    property CronJobsScreenModel screen: CronJobsScreenModel {
        state: InstallerViewModel.cron
    }
    // Whether becoming current loads what was never loaded (the galleries show the screen as it is).
    property bool loadsWhenShown: true

    implicitWidth: 1000
    implicitHeight: 760
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: if (loadsWhenShown) screen.shown()

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
        anchors.topMargin: 3
        anchors.bottomMargin: -3
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "screenTitle"
                    text: "CRON JOBS"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "See scheduled OpenClaw jobs, what they run, when they run, and remove or add jobs from one place."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            LoadingStatusPill {
                objectName: "cronStatusPill"
                text: InstallerViewModel.cron.cronJobsStatus
                loading: InstallerViewModel.cron.cronJobsIsLoading
            }
            CTAButton {
                objectName: "newJobButton"
                primary: true
                text: "New Job"
                onClicked: InstallerViewModel.cron.prepareCronJobCreator()
            }
            CTAButton {
                objectName: "refreshJobsButton"
                text: "Refresh"
                enabled: !InstallerViewModel.cron.cronJobsIsLoading
                onClicked: InstallerViewModel.cron.refreshCronJobs(false)
            }
            CTAButton {
                objectName: "openDocsButton"
                text: "Open docs"
                onClicked: center.screen.openDocs()
            }
        }

        RowLayout {
            objectName: "cronMetrics"
            Layout.fillWidth: true
            spacing: 10
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Jobs"
                value: center.screen.jobCount
                icon: "calendar"
                tint: UI.accent
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Active"
                value: center.screen.activeCount
                icon: "checkmark.seal.fill"
                tint: UI.green
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Disabled"
                value: center.screen.disabledCount
                icon: "pause.circle.fill"
                tint: UI.muted
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Scheduled"
                value: center.screen.scheduledCount
                icon: "clock.fill"
                tint: UI.blue
            }
        }

        AutomationReadinessPanel {
            objectName: "readinessPanel"
            Layout.fillWidth: true
            title: "Automation readiness"
            icon: center.screen.readinessIcon
            tint: center.screen.readinessTint
            line: center.screen.readinessLine
            offersCheckAgain: center.screen.offersCheckAgain
            onCheckAgain: center.screen.checkAgain()
        }

        AutomationReceiptPanel {
            objectName: "receiptPanel"
            Layout.fillWidth: true
            visible: center.screen.hasReceipt
            heading: center.screen.receiptHeading
            status: center.screen.receiptStatus
            icon: center.screen.receiptIcon
            tint: center.screen.receiptTint
            detail: center.screen.receiptDetail
            outcome: center.screen.receiptOutcome
            outcomeIsError: center.screen.receiptOutcomeIsError
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 36
                radius: 9
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 11
                    anchors.rightMargin: 11
                    spacing: 8
                    Icon {
                        symbol: "magnifyingglass"
                        color: UI.muted
                        size: 12
                    }
                    TextField {
                        objectName: "cronSearchField"
                        Layout.fillWidth: true
                        placeholderText: "Search jobs, agents, or destinations"
                        text: InstallerViewModel.cron.cronSearchQuery
                        color: UI.text
                        placeholderTextColor: UI.muted
                        font.pixelSize: 12
                        background: null
                        onTextEdited: InstallerViewModel.cron.cronSearchQuery = text
                    }
                }
            }
            SegmentedPicker {
                objectName: "cronListFilter"
                Layout.preferredWidth: 340
                label: "Job filter"
                model: center.screen.listFilters
                currentIndex: center.screen.listFilters.indexOf(InstallerViewModel.cron.cronListFilter)
                onActivated: index => InstallerViewModel.cron.cronListFilter = center.screen.listFilters[index]
            }
            Text {
                objectName: "shownCount"
                Layout.minimumWidth: 70
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: center.screen.shownCount + " shown"
                color: UI.muted
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        ListView {
            id: list

            objectName: "cronJobList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: center.screen.jobs
            header: Item {
                width: list.width
                implicitHeight: list.count > 0 ? caption.implicitHeight + 10 : emptyNote.implicitHeight + 4
                Text {
                    id: caption
                    visible: list.count > 0
                    x: 4
                    y: 2
                    text: "Scheduled jobs"
                    color: UI.muted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: emptyNote
                    visible: list.count === 0
                    x: 2
                    y: 2
                    width: list.width - 4
                    implicitHeight: emptyText.implicitHeight + 24
                    radius: 10
                    color: UI.cardSoft
                    Text {
                        id: emptyText
                        objectName: "cronEmptyText"
                        anchors.fill: parent
                        anchors.margins: 12
                        textFormat: Text.PlainText
                        text: center.screen.emptyText
                        color: UI.muted
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }
            delegate: CronJobRow {
                x: 2
                width: list.width - 4
                screen: center.screen
            }
        }

        ActivityBox {
            objectName: "cronActivity"
            Layout.fillWidth: true
            visible: lineCount > 0
            source: InstallerViewModel.cron
            field: "cronJobLogs"
            maximumHeight: 110
        }
    }
}
