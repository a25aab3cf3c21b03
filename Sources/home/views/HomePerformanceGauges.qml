import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "System load" panel once a sample has been taken: the gauges, the process groups and the
// buttons to measure again or stop. Built when the first sample is asked for (HomePerformancePanel).
ColumnLayout {
    id: gauges

    required property HomeDashboardModel dashboard
    readonly property string memoryNote: "Whole " + ThisSystem.machineWord + " memory used, excluding reclaimable file cache. Available memory includes that cache."

    spacing: 12
    DashboardMeter {
        title: "CPU"
        value: gauges.dashboard.cpuFraction
        label: gauges.dashboard.cpuLabel
        tint: UI.accent
    }
    DashboardMeter {
        title: "RAM used (" + ThisSystem.machineWord + ")"
        value: gauges.dashboard.ramFraction
        label: gauges.dashboard.ramLabel
        tint: UI.blue
        HoverHandler { id: ramHover }
        ToolTip.visible: ramHover.hovered
        ToolTip.text: gauges.memoryNote
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: gauges.memoryNote
        color: UI.muted
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    DashboardMeter {
        title: "Swap"
        value: gauges.dashboard.swapFraction
        label: gauges.dashboard.swapLabel
        tint: UI[gauges.dashboard.swapTint]
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DashboardMiniStat { label: "OpenClaw"; value: gauges.dashboard.openclawMemory }
        DashboardMiniStat { label: "LM Studio"; value: gauges.dashboard.lmStudioMemory }
        DashboardMiniStat { label: "Node"; value: gauges.dashboard.nodeMemory }
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: "Process groups show resident RAM (RSS), which differs from " + ThisSystem.systemMonitor + "\u2019s Memory column. Groups may overlap; Node includes OpenClaw when hosted by Node."
        color: UI.muted
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    RowLayout {
        spacing: 8
        CTAButton {
            objectName: "refreshPerformanceButton"
            text: "Refresh performance"
            onClicked: gauges.dashboard.state.refreshMachineUsageSnapshot()
        }
        CTAButton {
            objectName: "stopMonitoringButton"
            text: "Stop monitoring"
            onClicked: gauges.dashboard.state.stopHomePerformanceMonitoring()
        }
    }
}
