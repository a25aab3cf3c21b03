import QtQuick
import Quillmere.Developer

// The side view for the active id: each change replaces the view at once; an unknown id shows the
// preview.
Loader {
    id: content

    required property DeveloperScreenModel workspace

    sourceComponent: workspace.tabContent === "files" ? filesPanel
                   : workspace.tabContent === "github" ? gitHubPanel
                   : workspace.tabContent === "database" ? databasePanel
                   : workspace.tabContent === "deploy" ? deployPanel
                   : workspace.tabContent === "logs" ? logsPanel : previewPanel

    Component {
        id: previewPanel
        DeveloperPreviewWebPanel {
            objectName: "developerPreviewWebPanel"
            workspace: content.workspace
        }
    }
    Component {
        id: filesPanel
        DeveloperFilesPanel {
            objectName: "developerFilesPanel"
            workspace: content.workspace
        }
    }
    Component {
        id: gitHubPanel
        DeveloperGitHubPanel {
            objectName: "developerGitHubPanel"
            workspace: content.workspace
        }
    }
    Component {
        id: databasePanel
        DeveloperDatabasePanel {
            objectName: "developerDatabasePanel"
            workspace: content.workspace
        }
    }
    Component {
        id: deployPanel
        DeveloperDeployPanel {
            objectName: "developerDeployPanel"
            workspace: content.workspace
        }
    }
    Component {
        id: logsPanel
        DeveloperLogsPanel {
            objectName: "developerLogsPanel"
            workspace: content.workspace
        }
    }
}
