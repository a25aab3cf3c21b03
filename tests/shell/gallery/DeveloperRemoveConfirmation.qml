import QtQuick
import Quillmere.Shell
import Quillmere.Developer
import Quillmere.ViewTest

// "Remove Developer project?" for a listed project, as the window shows it.
Rectangle {
    implicitWidth: 520
    implicitHeight: 240
    color: UI.bg2

    Component.onCompleted: {
        DeveloperStates.showNoProject(InstallerViewModel)
        DeveloperStates.showProjects(InstallerViewModel)
        InstallerViewModel.developer.developerProjectDeleteCandidateName = "Landing page"
        InstallerViewModel.developer.developerProjectDeleteCandidateID = "A1"
    }

    DeveloperRemoveAlert {
        anchors.centerIn: parent
        width: 420
    }
}
