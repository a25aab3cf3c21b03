import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// SUPPORT REPORT: the redacted diagnostic report, copied or exported, and the last error.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    SectionTitle { text: "SUPPORT REPORT" }
    HintText {
        text: "Create a clean diagnostic report without exposing secrets. Use this when a customer sends a screenshot or says Quillmere is stuck."
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        CTAButton {
            objectName: "copyDiagnosticReport"
            text: "Copy Diagnostic Report"
            onClicked: section.screen.viewModel.copyDiagnosticReport()
        }
        CTAButton { text: "Copy Last Error"; onClicked: section.screen.viewModel.copyLastErrorToClipboard() }
        CTAButton { text: "Export Report"; onClicked: section.screen.viewModel.exportDiagnosticReport() }
    }
}
