import QtQuick
import QtQuick.Dialogs
import Quillmere.Shell
import Quillmere.Developer

// The open panel for a project folder, opening at the current one. A chosen folder becomes the
// project; cancelling changes nothing.
FolderDialog {
    required property DeveloperScreenModel workspace

    objectName: "developerFolderPanel"
    title: "Open project"
    currentFolder: DeveloperScreenRules.fileUrl(InstallerViewModel.developer.developerProjectPath)
    onAccepted: workspace.chooseFolder(selectedFolder)
}
