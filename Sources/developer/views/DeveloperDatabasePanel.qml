import QtQuick
import Quillmere.Developer

// Data storage for the project: the markers found in its folder and a prepared request.
DeveloperCardPanel {
    id: panel

    required property DeveloperScreenModel workspace

    title: "Database"
    subtitle: "Detect storage setup and ask OpenClaw for schema help."
    icon: "cylinder.split.1x2"
    actionTitle: "Analyze"
    onAction: workspace.prepareRequest("database")

    DeveloperInfoCard {
        objectName: "detectedCard"
        title: "Detected"
        detail: panel.workspace.detectedText
        icon: "magnifyingglass"
    }
    DeveloperInfoCard {
        title: "Local options"
        detail: "SQLite, Supabase local, Prisma, JSON file storage"
        icon: "externaldrive"
    }
    DeveloperInfoCard {
        title: "Next step"
        detail: "Ask OpenClaw to infer entities, schema, auth needs, and seed data."
        icon: "sparkles"
    }
}
