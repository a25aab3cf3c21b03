import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Board

// One card in its column: title and details, its state, priority and agent, schedule and delivery,
// its automation, timeline and latest run, and the actions that hand the card to the board.
Rectangle {
    id: tile

    required property string cardID
    required property var card
    required property string title
    required property string detail
    required property string stateLabel
    required property string stateIcon
    required property string stateTint
    required property string priorityText
    required property string priorityTint
    required property string agentName
    required property string scheduleBadge
    required property string scheduleLabel
    required property string deliveryBadge
    required property bool cronEnabled
    required property bool hasJob
    required property bool scheduling
    required property bool running
    required property bool hasReceipt
    required property string receiptIcon
    required property string receiptText
    required property string receiptTint
    required property string receiptDuration
    required property bool moveLeftDisabled
    required property bool moveRightDisabled
    required property bool showsReview
    required property bool showsStart
    required property string scheduleIcon
    required property string scheduleHelp
    required property bool scheduleDisabled
    required property string runIcon
    required property string runText

    property string columnID
    property KanbanBoardScreenModel screen
    readonly property color priorityColor: UI[priorityTint]
    readonly property color receiptColor: UI[receiptTint]

    objectName: "kanbanCard_" + cardID
    implicitHeight: content.implicitHeight + 20
    radius: 11
    color: UI.card
    border.width: 1
    border.color: Qt.rgba(priorityColor.r, priorityColor.g, priorityColor.b, 0.24)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 9

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 5
                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: tile.title
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: tile.detail.length > 0
                    textFormat: Text.PlainText
                    text: tile.detail
                    color: UI.muted
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            KanbanTileButton {
                objectName: "editButton"
                Layout.alignment: Qt.AlignTop
                symbol: "pencil"
                help: "Edit task"
                onClicked: tile.screen.editCard(tile.cardID, tile.columnID)
            }
            KanbanTileButton {
                objectName: "removeButton"
                Layout.alignment: Qt.AlignTop
                symbol: "trash"
                help: "Remove task"
                onClicked: tile.screen.state.deleteKanbanCard(tile.cardID)
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            KanbanMiniBadge { objectName: "stateBadge"; text: tile.stateLabel; icon: tile.stateIcon; tint: tile.stateTint }
            KanbanMiniBadge { objectName: "priorityBadge"; text: tile.priorityText; icon: "flag.fill"; tint: tile.priorityTint }
            KanbanMiniBadge { objectName: "agentBadge"; text: tile.agentName; icon: "person.crop.circle"; tint: "muted" }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            KanbanMiniBadge { objectName: "scheduleBadge"; text: tile.scheduleBadge; icon: "clock"; tint: "blue" }
            KanbanMiniBadge { objectName: "deliveryBadge"; text: tile.deliveryBadge; icon: "paperplane.fill"; tint: "green" }
        }
        Flow {
            objectName: "automationRow"
            Layout.fillWidth: true
            visible: tile.cronEnabled
            spacing: 6
            KanbanMiniBadge {
                objectName: "jobBadge"
                text: tile.hasJob ? "Scheduled" : "Not scheduled"
                icon: tile.hasJob ? "calendar.badge.checkmark" : "calendar.badge.exclamationmark"
                tint: tile.hasJob ? "green" : "orange"
            }
            KanbanMiniBadge { objectName: "schedulingBadge"; visible: tile.scheduling; text: "Scheduling"; icon: "hourglass"; tint: "blue" }
        }

        KanbanTimeline {
            Layout.fillWidth: true
            card: tile.card
            columnID: tile.columnID
            running: tile.running
            scheduleLabel: tile.scheduleLabel
        }

        Rectangle {
            objectName: "receiptLine"
            Layout.fillWidth: true
            visible: tile.hasReceipt
            implicitHeight: Math.max(26, receiptRow.implicitHeight + 8)
            radius: 7
            color: Qt.rgba(tile.receiptColor.r, tile.receiptColor.g, tile.receiptColor.b, 0.09)
            RowLayout {
                id: receiptRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 6
                Icon { symbol: tile.receiptIcon; size: 10; color: tile.receiptColor }
                Text { objectName: "receiptText"; textFormat: Text.PlainText; text: tile.receiptText; color: tile.receiptColor; font.pixelSize: 10; font.weight: Font.DemiBold }
                Text { textFormat: Text.PlainText; text: tile.receiptDuration; color: tile.receiptColor; font.pixelSize: 10; font.weight: Font.DemiBold }
                Item { Layout.fillWidth: true }
            }
        }

        // The review decisions get a row of their own: a column is too narrow for seven controls.
        RowLayout {
            objectName: "reviewRow"
            Layout.fillWidth: true
            visible: tile.showsReview
            spacing: 6
            CompactGhostButton {
                objectName: "approveButton"
                Layout.minimumHeight: 32
                symbol: "checkmark.seal.fill"
                text: "Approve"
                singleLine: true
                font.pixelSize: 11
                ToolTip.text: "Approve and move to Done"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: tile.screen.state.moveKanbanCardToColumn(tile.cardID, "done", "Task approved and moved to Done.")
            }
            KanbanIconAction {
                objectName: "sendBackButton"
                symbol: "arrow.uturn.left"
                help: "Send back to In Progress"
                onTriggered: tile.screen.state.moveKanbanCardToColumn(tile.cardID, "doing", "Task sent back to In Progress.")
            }
        }
        // The actions in their order, in one line where the tile is wide enough and flowing onto
        // the next where it is not, so that none lies under another or past the tile.
        Flow {
            id: actions

            objectName: "actionRow"
            Layout.fillWidth: true
            spacing: 6
            KanbanIconAction {
                objectName: "moveLeftButton"
                symbol: "chevron.left"
                help: "Move left"
                disabled: tile.moveLeftDisabled
                onTriggered: tile.screen.state.moveKanbanCard(tile.cardID, -1)
            }
            CompactGhostButton {
                objectName: "runNowButton"
                width: Math.min(implicitWidth, actions.width)
                height: Math.max(32, implicitHeight)
                enabled: !tile.running
                symbol: tile.runIcon
                text: tile.runText
                singleLine: true
                ToolTip.text: "Run this task with the selected agent now"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: tile.screen.state.runKanbanCardNow(tile.cardID)
            }
            KanbanIconAction {
                objectName: "startButton"
                visible: tile.showsStart
                symbol: "play.fill"
                help: "Move to In Progress"
                onTriggered: tile.screen.state.startKanbanCard(tile.cardID)
            }
            KanbanIconAction {
                objectName: "scheduleButton"
                symbol: tile.scheduleIcon
                help: tile.scheduleHelp
                disabled: tile.scheduleDisabled
                onTriggered: tile.screen.scheduleCard(tile.cardID)
            }
            KanbanIconAction {
                objectName: "moveRightButton"
                symbol: "chevron.right"
                help: "Move right"
                disabled: tile.moveRightDisabled
                onTriggered: tile.screen.state.moveKanbanCard(tile.cardID, 1)
            }
        }
    }
}
