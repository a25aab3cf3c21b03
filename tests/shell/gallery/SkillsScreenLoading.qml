import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Skills screen while its first load runs.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showNoSkills(InstallerViewModel)
        InstallerViewModel.skills.skillsIsLoading = true
        InstallerViewModel.skills.skillsStatus = "Loading skills..."
        InstallerViewModel.skills.skillsLog = "Running openclaw skills list..."
    }

    SkillsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
