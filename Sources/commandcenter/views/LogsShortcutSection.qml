import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// OBSERVABILITY: shortcuts to the logs and the resource monitor.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    SectionTitle { text: "OBSERVABILITY" }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        CTAButton { objectName: "openLogs"; text: "Open Logs"; onClicked: section.screen.openLogs() }
        CTAButton {
            objectName: "observabilityStartMonitoring"
            text: "Start Monitoring"
            onClicked: section.screen.startMonitoringFromObservability()
        }
        CTAButton { text: "Copy Report"; onClicked: section.screen.viewModel.copyResourceReportToClipboard() }
    }
}
