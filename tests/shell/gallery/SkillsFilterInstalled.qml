import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Skills screen filtered to "Installed" with the search text "o".
Rectangle {
    implicitWidth: 1200
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showInstalledSkills(InstallerViewModel)
        InstallerViewModel.skills.skillsCatalogFilter = "Installed"
        InstallerViewModel.skills.skillsSearchQuery = "o"
    }

    SkillsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
