import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// SYSTEM: the OpenClaw and Node versions and the gateway port.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    spacing: 6

    SectionTitle { text: "SYSTEM" }
    InfoRow { label: "OpenClaw"; value: section.screen.viewModel.systemInfo.openclawVersion }
    InfoRow { label: "Node.js"; value: section.screen.viewModel.systemInfo.nodeVersion }
    InfoRow { label: "Port"; value: section.screen.viewModel.systemInfo.gatewayPort }
}
