import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The order of work on the Skills screen, in three fixed hint cards of equal width.
RowLayout {
    spacing: 10

    SkillGuideCard {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        title: "1. Browse"
        detail: "Filter installed skills by readiness before changing anything."
        icon: "square.grid.2x2.fill"
        tint: UI.blue
    }
    SkillGuideCard {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        title: "2. Test"
        detail: "Run a local diagnostic to see visibility, missing requirements, and expected usage."
        icon: "checkmark.seal.fill"
        tint: UI.green
    }
    SkillGuideCard {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        title: "3. Repair"
        detail: "Refresh inventory after setup changes and surface missing dependencies clearly."
        icon: "wrench.and.screwdriver.fill"
        tint: UI.accent
    }
}
