import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "System load" panel: paused until the user asks for a sample; then the gauges, the process
// groups and the buttons to measure again or stop.
ColumnLayout {
    id: panel

    required property HomeDashboardModel dashboard
    readonly property string memoryNote: "Whole " + ThisSystem.machineWord + " memory used, excluding reclaimable file cache. Available memory includes that cache."

    Layout.fillWidth: true
    spacing: 0

    ColumnLayout {
        objectName: "performancePaused"
        visible: !panel.dashboard.measured
        Layout.fillWidth: true
        spacing: 10
        Text {
            text: "Performance monitoring is paused by default."
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: "Run a manual check when you need CPU, RAM, swap, and process memory details."
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        CTAButton {
            objectName: "checkPerformanceButton"
            text: "Check performance"
            onClicked: panel.dashboard.state.refreshMachineUsageSnapshot()
        }
    }

    // The gauges are built when there is a sample to show, not while the panel is paused.
    Loader {
        objectName: "performanceMeasured"
        active: panel.dashboard.measured
        visible: active
        Layout.fillWidth: true
        sourceComponent: measured
    }

    Component {
        id: measured

        ColumnLayout {
            spacing: 12
            DashboardMeter {
                title: "CPU"
                value: panel.dashboard.cpuFraction
                label: panel.dashboard.cpuLabel
                tint: UI.accent
            }
            DashboardMeter {
                title: "RAM used (" + ThisSystem.machineWord + ")"
                value: panel.dashboard.ramFraction
                label: panel.dashboard.ramLabel
                tint: UI.blue
                HoverHandler { id: ramHover }
                ToolTip.visible: ramHover.hovered
                ToolTip.text: panel.memoryNote
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.memoryNote
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            DashboardMeter {
                title: "Swap"
                value: panel.dashboard.swapFraction
                label: panel.dashboard.swapLabel
                tint: UI[panel.dashboard.swapTint]
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                DashboardMiniStat { label: "OpenClaw"; value: panel.dashboard.openclawMemory }
                DashboardMiniStat { label: "LM Studio"; value: panel.dashboard.lmStudioMemory }
                DashboardMiniStat { label: "Node"; value: panel.dashboard.nodeMemory }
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
                    onClicked: panel.dashboard.state.refreshMachineUsageSnapshot()
                }
                CTAButton {
                    objectName: "stopMonitoringButton"
                    text: "Stop monitoring"
                    onClicked: panel.dashboard.state.stopHomePerformanceMonitoring()
                }
            }
        }
    }
}
