import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.Board

// The task board: the counts, whether automation is ready, the latest run started from a card, the
// search and filters, and the five columns side by side sharing the width. Cards change column
// only through their tiles' controls.
Rectangle {
    id: center

    // The screen's reading of the board; a page may hand in its own.
    property KanbanBoardScreenModel screen: KanbanBoardScreenModel {
        state: InstallerViewModel.board
    }
    // Whether becoming current loads what was never loaded (the galleries show the screen as it is).
    property bool loadsWhenShown: true

    implicitWidth: 1200
    implicitHeight: 900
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
                    text: "QUILLMERE BOARD"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "A local planning board backed by Quillmere preferences and optional OpenClaw Cron jobs. It is separate from OpenClaw Workboard; cards are not synchronized."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            // As wide as its text up to 420, narrower (and cut) where the window leaves less room.
            Rectangle {
                Layout.fillWidth: true
                Layout.minimumWidth: 60
                Layout.maximumWidth: Math.min(420, implicitWidth)
                implicitWidth: statusText.implicitWidth + 20
                implicitHeight: statusText.implicitHeight + 12
                radius: height / 2
                color: UI.cardSoft
                // A status longer than the pill is read whole on hover.
                HoverHandler { id: statusHover }
                ToolTip.text: statusText.text
                ToolTip.visible: statusHover.hovered && statusText.truncated
                ToolTip.delay: 600
                Text {
                    id: statusText
                    objectName: "kanbanStatusPill"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: center.screen.state ? center.screen.state.kanbanStatus : ""
                    color: UI.muted
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            CTAButton {
                objectName: "refreshBoardButton"
                text: "Refresh"
                enabled: !center.screen.refreshDisabled
                onClicked: center.screen.refresh()
            }
            CTAButton {
                objectName: "newTaskButton"
                primary: true
                text: "New Task"
                onClicked: center.screen.state.beginCreateKanbanCard("backlog")
            }
        }

        RowLayout {
            objectName: "kanbanMetrics"
            Layout.fillWidth: true
            spacing: 10
            AgentMetricCard {
                objectName: "tasksMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Tasks"
                value: center.screen.taskCount
                icon: "rectangle.stack.fill"
                tint: UI.accent
            }
            AgentMetricCard {
                objectName: "inProgressMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "In progress"
                value: center.screen.inProgressCount
                icon: "bolt.fill"
                tint: UI.orange
            }
            AgentMetricCard {
                objectName: "agentsMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Agents"
                value: center.screen.agentCount
                icon: "person.2.fill"
                tint: UI.blue
            }
            AgentMetricCard {
                objectName: "schedulableMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Schedulable"
                value: center.screen.schedulableCount
                icon: "calendar.badge.clock"
                tint: UI.green
            }
        }

        AutomationReadinessPanel {
            objectName: "readinessPanel"
            Layout.fillWidth: true
            title: "Board readiness"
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
                    Icon { symbol: "magnifyingglass"; color: UI.muted; size: 12 }
                    TextField {
                        objectName: "kanbanSearchField"
                        Layout.fillWidth: true
                        placeholderText: "Search tasks, agents, or destinations"
                        text: center.screen.state ? center.screen.state.kanbanSearchQuery : ""
                        color: UI.text
                        placeholderTextColor: UI.muted
                        font.pixelSize: 12
                        background: null
                        onTextEdited: center.screen.state.kanbanSearchQuery = text
                    }
                }
            }
            SegmentedPicker {
                objectName: "kanbanListFilter"
                Layout.preferredWidth: 360
                label: "Task filter"
                model: center.screen.listFilters
                currentIndex: center.screen.state ? center.screen.listFilters.indexOf(center.screen.state.kanbanListFilter) : 0
                onActivated: index => center.screen.state.kanbanListFilter = center.screen.listFilters[index]
            }
            CheckBox {
                id: hideCompleted
                objectName: "hideCompletedCheck"
                text: "Hide completed"
                checked: center.screen.state ? center.screen.state.kanbanHideCompleted : false
                onToggled: center.screen.state.kanbanHideCompleted = checked
                indicator: Item {
                    x: hideCompleted.leftPadding
                    y: (hideCompleted.height - height) / 2
                    implicitWidth: 16
                    implicitHeight: 16
                    Rectangle {
                        anchors.fill: parent
                        visible: !hideCompleted.checked
                        radius: 4
                        color: UI.cardSoft
                        border.width: 1
                        border.color: UI.line
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: hideCompleted.checked
                        symbol: "checkmark.square.fill"
                        size: 16
                        color: UI.accent
                    }
                }
                contentItem: Text {
                    leftPadding: hideCompleted.indicator.width + hideCompleted.spacing
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: hideCompleted.text
                    color: UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                FocusRing {
                    shown: hideCompleted.visualFocus
                    shapeRadius: 4
                }
            }
        }

        RowLayout {
            objectName: "kanbanColumns"
            // Until the stored records are in, nothing here can be shown or changed.
            enabled: InstallerViewModel.core.recordsRestored
            opacity: enabled ? 1 : 0.4
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 240
            spacing: 10
            Repeater {
                model: center.screen.columns
                KanbanColumnView {
                    required property var modelData
                    column: modelData
                    screen: center.screen
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }

    Text {
        objectName: "recordsLoading"
        anchors.centerIn: parent
        visible: !InstallerViewModel.core.recordsRestored
        textFormat: Text.PlainText
        text: "Loading..."
        color: UI.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
