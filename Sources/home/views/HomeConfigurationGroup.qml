import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "Configuration" lines: mode, model and the two versions.
ColumnLayout {
    id: group

    required property HomeDashboardModel dashboard

    Layout.fillWidth: true
    spacing: 10
    DashboardConfigLine { icon: group.dashboard.modeIcon; label: "Mode"; value: group.dashboard.modeText }
    DashboardConfigLine { icon: "cpu"; label: "Model"; value: group.dashboard.modelLabel }
    DashboardConfigLine { icon: "app.badge"; label: "Quillmere"; value: group.dashboard.appVersion }
    DashboardConfigLine { icon: "terminal"; label: "OpenClaw"; value: group.dashboard.openclawVersion }
}
