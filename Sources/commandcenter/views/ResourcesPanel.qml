import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// The resource dashboard: the performance card, the gauges, the process groups and the heaviest
// processes.
ColumnLayout {
    id: panel

    required property CommandCenterScreenModel screen
    readonly property CommandCenterViewModel vm: screen.viewModel

    spacing: 14

    component Note: Text {
        Layout.fillWidth: true
        color: UI.muted
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }

    RowLayout {
        Layout.fillWidth: true
        SectionTitle { text: "RESOURCE DASHBOARD"; font.pixelSize: 12 }
        Item { Layout.fillWidth: true }
        CTAButton { text: "Copy to LLM"; symbol: "doc.on.doc"; onClicked: panel.vm.copyResourceReportToClipboard() }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: perfColumn.implicitHeight + 20
        radius: 8
        color: UI.cardSoft
        ColumnLayout {
            id: perfColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Text { text: "Performance Autopilot"; color: UI.text; font.pixelSize: 13; font.weight: Font.DemiBold }
                Item { Layout.fillWidth: true }
                StatusPill {
                    objectName: "perfHealth"
                    text: panel.vm.perfHealthLabel
                    textColor: panel.vm.perfHealthColor
                }
            }
            Text { Layout.fillWidth: true; textFormat: Text.PlainText; text: panel.vm.perfAdvice; color: UI.muted; font.pixelSize: 12; wrapMode: Text.WordWrap }
            RowLayout {
                spacing: 8
                CTAButton { objectName: "fixMySpeed"; text: "Fix My Speed"; primary: true; onClicked: panel.vm.fixMySpeed() }
                CTAButton { text: "Refresh Analysis"; onClicked: panel.vm.refreshResourceInfo() }
            }
        }
    }
    ResourceGaugeRow { modelData: panel.screen.gauges[0] }
    ResourceGaugeRow { modelData: panel.screen.gauges[1] }
    Note { text: "Whole " + ThisSystem.machineWord + " memory used, excluding reclaimable file cache. Available memory includes that cache." }
    ResourceGaugeRow { modelData: panel.screen.gauges[2] }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        MiniStat { modelData: panel.screen.processGroups[0] }
        MiniStat { modelData: panel.screen.processGroups[1] }
        MiniStat { modelData: panel.screen.processGroups[2] }
    }
    Note {
        text: "Process groups show resident RAM (RSS), which differs from " + ThisSystem.systemMonitor + "\u2019s Memory column. Groups may overlap; Node includes OpenClaw when hosted by Node."
    }
    RowLayout {
        Layout.fillWidth: true
        Text { text: "Heavy processes"; color: UI.text; font.pixelSize: 13; font.weight: Font.DemiBold }
        Item { Layout.fillWidth: true }
        CTAButton { objectName: "emergencyCleanup"; text: "Emergency cleanup"; onClicked: panel.vm.emergencyCleanup() }
    }
    RepeatedRows {
        spacing: 14
        Repeater {
            objectName: "heavyProcessRows"
            model: panel.screen.heavyProcessRows
            delegate: Rectangle {
                id: processRow
                width: parent ? parent.width : 0
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: processLine.implicitHeight + 16
                radius: 8
                color: UI.cardSoft
                RowLayout {
                    id: processLine
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 8
                    Text { Layout.preferredWidth: 58; textFormat: Text.PlainText; text: processRow.modelData.pidText; color: UI.text; font.family: "monospace"; font.pixelSize: 11 }
                    Text { Layout.preferredWidth: 54; textFormat: Text.PlainText; text: processRow.modelData.cpu; color: UI.text; font.family: "monospace"; font.pixelSize: 11 }
                    Text { Layout.preferredWidth: 70; textFormat: Text.PlainText; text: processRow.modelData.memory; color: UI.text; font.family: "monospace"; font.pixelSize: 11 }
                    Text { Layout.fillWidth: true; textFormat: Text.PlainText; text: processRow.modelData.command; color: UI.text; font.pixelSize: 11; elide: Text.ElideRight; maximumLineCount: 1 }
                    CTAButton { text: "Kill"; onClicked: panel.vm.killProcess(processRow.modelData.pid) }
                }
            }
        }
    }
}
