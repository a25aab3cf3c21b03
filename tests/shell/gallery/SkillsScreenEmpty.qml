import QtQuick
import Quillmere.Shell
import Quillmere.Agents
import Quillmere.ViewTest

// The Skills screen after a load that found no skill.
Rectangle {
    implicitWidth: 1200
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        AgentsStates.showNoSkills(InstallerViewModel)
        InstallerViewModel.skills.skillsStatus = "0 skills"
    }

    SkillsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
