import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "System load" panel: paused until the user asks for a sample; then the gauges, the process
// groups and the buttons to measure again or stop (HomePerformanceGauges, built from its file when
// first wanted: the paused panel is part of the window's first screen, drawn before the controls
// library loads).
ColumnLayout {
    id: panel

    required property HomeDashboardModel dashboard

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
        PlainCTAButton {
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
        Component.onCompleted: setSource("qrc:/qt/qml/Quillmere/Home/HomePerformanceGauges.qml", { dashboard: panel.dashboard })
    }
}
