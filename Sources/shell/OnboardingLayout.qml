import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The first-run guide's layout: the top bar above the guide, centred, at most 1120 wide. Its top
// bar switches the main view's appearance and sidebar.
ColumnLayout {
    id: layout

    required property MainView view

    anchors.fill: parent
    anchors.leftMargin: Math.max(28, (parent.width - 1120) / 2)
    anchors.rightMargin: anchors.leftMargin
    anchors.topMargin: 18
    anchors.bottomMargin: 18
    spacing: 16

    TopBar {
        Layout.fillWidth: true
        appearance: layout.view.appearance
        sidebarVisible: layout.view.sidebarVisible
        onAppearanceChosen: value => layout.view.appearance = value
        onSidebarToggled: layout.view.sidebarVisible = !layout.view.sidebarVisible
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        contentWidth: availableWidth
        OnboardingScreen {
            width: parent.width
        }
    }
}
