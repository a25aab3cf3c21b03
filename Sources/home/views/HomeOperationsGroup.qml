import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "Operations" rows: chat, channels, models and skills, each with its state.
ColumnLayout {
    id: group

    required property HomeDashboardModel dashboard

    Layout.fillWidth: true
    spacing: 10
    DashboardActionRow {
        title: "OpenClaw Chat"
        detail: group.dashboard.healthWord
        symbol: "message.badge.waveform"
        onClicked: group.dashboard.state.openChat()
    }
    DashboardActionRow {
        title: "Connect channels"
        detail: group.dashboard.channelsStatus
        symbol: "plus.message.fill"
        onClicked: group.dashboard.open(Navigation.ChannelSetup)
    }
    DashboardActionRow {
        title: "Manage models"
        detail: group.dashboard.modeText
        symbol: "cpu.fill"
        onClicked: group.dashboard.open(Navigation.Models)
    }
    DashboardActionRow {
        title: "Add skills"
        detail: group.dashboard.skillsStatus
        symbol: "wand.and.stars"
        onClicked: group.dashboard.open(Navigation.Skills)
    }
}
