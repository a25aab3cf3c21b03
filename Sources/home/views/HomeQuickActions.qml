import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The "Quick actions" tiles, two per row at any width.
GridLayout {
    id: grid

    required property HomeDashboardModel dashboard

    Layout.fillWidth: true
    columns: 2
    rowSpacing: 8
    columnSpacing: 8
    DashboardShortcut { text: "Install"; symbol: "plus.circle.fill"; onClicked: grid.dashboard.chooseFullInstall() }
    DashboardShortcut { text: "Updates"; symbol: "arrow.clockwise.circle.fill"; onClicked: grid.dashboard.open(Navigation.Updates) }
    DashboardShortcut { text: "Health"; symbol: "cross.case.fill"; onClicked: grid.dashboard.open(Navigation.HealthCenter) }
    DashboardShortcut { text: "Control"; symbol: "speedometer"; onClicked: grid.dashboard.open(Navigation.CommandCenter) }
}
