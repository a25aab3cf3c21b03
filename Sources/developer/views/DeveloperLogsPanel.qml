import QtQuick
import Quillmere.Shell
import Quillmere.Developer

// Debugging the project: the usual local commands, the preview's address and status, and a
// prepared log-review request. Nothing here runs a command.
DeveloperCardPanel {
    id: panel

    required property DeveloperScreenModel workspace

    title: "Logs"
    subtitle: "Useful local commands for debugging this project."
    icon: "terminal"
    actionTitle: "Ask OpenClaw"
    onAction: workspace.prepareRequest("logs")

    DeveloperCodeBlock {
        objectName: "logsCommands"
        text: DeveloperScreenRules.logsCommands(InstallerViewModel.developer.developerProjectPath)
    }
    DeveloperInfoCard {
        title: "Preview URL"
        detail: InstallerViewModel.developer.developerPreviewURL
        icon: "link"
    }
    DeveloperInfoCard {
        title: "Preview status"
        detail: InstallerViewModel.developer.developerPreviewStatus
        icon: "eye"
    }
    DeveloperInfoCard {
        title: "Tip"
        detail: "Paste failing logs here and OpenClaw will debug them in the Developer chat."
        icon: "lightbulb"
    }
}
