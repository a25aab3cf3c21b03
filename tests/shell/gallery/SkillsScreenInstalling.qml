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
        InstallerViewModel.skills.skillsCatalogFilter = "Installed"
        InstallerViewModel.skills.skillsSearchQuery = "calendar"
        InstallerViewModel.skills.installingSkillName = "calendar-sync"
        InstallerViewModel.skills.skillsStatus = "Installing calendar-sync..."
        InstallerViewModel.skills.skillsLog = "Found 2 ClawHub skills.\nInstalling calendar-sync..."
    }

    SkillsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
