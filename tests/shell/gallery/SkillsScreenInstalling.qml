import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Skills screen with ClawHub results while one of them installs, with its activity.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 1160
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showInstalledSkills(InstallerViewModel)
        AgentsStates.showClawHubResults(InstallerViewModel)
        InstallerViewModel.skillsCatalogFilter = "Installed"
        InstallerViewModel.skillsSearchQuery = "calendar"
        InstallerViewModel.installingSkillName = "calendar-sync"
        InstallerViewModel.skillsStatus = "Installing calendar-sync..."
        InstallerViewModel.skillsLog = "Found 2 ClawHub skills.\nInstalling calendar-sync..."
    }

    SkillsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
