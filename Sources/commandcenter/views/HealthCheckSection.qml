import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// HEALTH CHECK: the seven-item check's summary and rows, its start and the repair of failed items.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Icon { symbol: "checklist.checked"; color: UI.accent; size: 10 }
        SectionTitle { text: "HEALTH CHECK" }
        Item { Layout.fillWidth: true }
        StatusPill {
            objectName: "healthCheckSummary"
            text: section.screen.viewModel.healthCheckSummary
            textColor: UI[section.screen.healthCheckSummaryColor]
        }
    }
    HintText {
        text: "Run one clear check for Gateway, OpenClaw, config, token, Node, LM Studio, and machine resources."
    }
    ColumnLayout {
        visible: section.screen.healthCheckRows.length > 0
        Layout.fillWidth: true
        spacing: 8
        RepeatedRows {
            spacing: 8
            Repeater {
                model: section.screen.healthCheckRows
                delegate: HealthCheckRow {
            width: parent ? parent.width : 0}
            }
        }
    }
    Rectangle {
        visible: section.screen.healthCheckRows.length === 0
        Layout.fillWidth: true
        implicitHeight: emptyText.implicitHeight + 24
        radius: 8
        color: UI.card
        Text {
            id: emptyText
            x: 12
            y: 12
            width: parent.width - 24
            text: "No health check has been run yet."
            color: UI.muted
            font.pixelSize: 12
        }
    }
    RowLayout {
        spacing: 8
        CTAButton {
            objectName: "runHealthCheck"
            primary: true
            text: section.screen.viewModel.isHealthCheckRunning ? "Checking..." : "Run Health Check"
            enabled: !section.screen.viewModel.isHealthCheckRunning
            onClicked: section.screen.viewModel.runHealthCheck()
        }
        CTAButton {
            objectName: "repairFailedItems"
            visible: section.screen.showsRepairFailedItems
            text: "Repair Failed Items"
            onClicked: section.screen.repairFailedItems()
        }
    }
}
