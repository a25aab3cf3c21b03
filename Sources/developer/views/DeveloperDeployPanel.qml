import QtQuick
import Quillmere.Shell
import Quillmere.Developer

// Deployment of the project: its folder and name, the usual order of work and targets, and a
// prepared request.
DeveloperCardPanel {
    id: panel

    required property DeveloperScreenModel workspace

    title: "Deploy"
    subtitle: "Prepare build settings and deployment checklist."
    icon: "icloud.and.arrow.up"
    actionTitle: "Prepare"
    onAction: workspace.prepareRequest("deploy")

    DeveloperInfoCard {
        title: "Project path"
        detail: InstallerViewModel.developer.developerProjectPath
        icon: "folder"
    }
    DeveloperInfoCard {
        title: "Project name"
        detail: InstallerViewModel.developer.developerProjectName
        icon: "tag"
    }
    DeveloperInfoCard {
        title: "Recommended flow"
        detail: "Run checks, identify build command, verify output directory, then deploy."
        icon: "checklist"
    }
    DeveloperInfoCard {
        title: "Common targets"
        detail: "Static hosting, Cloudflare Pages, Vercel, Netlify, custom VPS"
        icon: "network"
    }
}
