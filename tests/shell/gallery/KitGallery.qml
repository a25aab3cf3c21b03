import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The UI kit on one page, for review in either appearance: the palette, each button style at
// rest and pressed, the logo and its fallback, and a row of icons.
Rectangle {
    id: page

    implicitWidth: 980
    implicitHeight: content.implicitHeight + 48
    color: UI.bg

    component Caption: Text {
        color: UI.muted
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }

    component Swatch: ColumnLayout {
        property alias name: label.text
        property color swatch

        spacing: 4

        Rectangle {
            Layout.preferredWidth: 88
            Layout.preferredHeight: 40
            radius: 8
            color: swatch
            border.width: 1
            border.color: UI.line
        }
        Caption {
            id: label
        }
    }

    ColumnLayout {
        id: content

        x: 24
        y: 24
        width: page.width - 48
        spacing: 14

        Text {
            text: UI.dark ? "UI kit — dark" : "UI kit — light"
            color: UI.text
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        RowLayout {
            spacing: 12
            Swatch { name: "bg"; swatch: UI.bg }
            Swatch { name: "bg2"; swatch: UI.bg2 }
            Swatch { name: "card"; swatch: UI.card }
            Swatch { name: "cardSoft"; swatch: UI.cardSoft }
            Swatch { name: "accent"; swatch: UI.accent }
            Swatch { name: "text"; swatch: UI.text }
            Swatch { name: "muted"; swatch: UI.muted }
            Swatch { name: "line"; swatch: UI.line }
            Swatch { name: "lineSoft"; swatch: UI.lineSoft }
        }

        Caption { text: "CTAButton — primary, primary pressed, neutral, neutral pressed, with a symbol" }
        RowLayout {
            spacing: 14
            CTAButton { text: "Install OpenClaw"; primary: true }
            CTAButton { text: "Install OpenClaw"; primary: true; down: true }
            CTAButton { text: "Open Logs" }
            CTAButton { text: "Open Logs"; down: true }
            CTAButton { text: "Edit"; symbol: "pencil" }
        }

        Caption { text: "CompactChatButton — primary, primary pressed, neutral, neutral pressed, with a symbol" }
        RowLayout {
            spacing: 10
            CompactChatButton { text: "Send"; primary: true }
            CompactChatButton { text: "Send"; primary: true; down: true }
            CompactChatButton { text: "New chat" }
            CompactChatButton { text: "New chat"; down: true }
            CompactChatButton { text: "Attach"; symbol: "paperclip" }
        }

        Caption { text: "SheetActionButton — primary, primary pressed, neutral, neutral pressed" }
        RowLayout {
            spacing: 10
            SheetActionButton { text: "Save"; primary: true }
            SheetActionButton { text: "Save"; primary: true; down: true }
            SheetActionButton { text: "Cancel" }
            SheetActionButton { text: "Cancel"; down: true }
        }

        Caption { text: "CompactGhostButton — at rest and pressed, full width" }
        RowLayout {
            Layout.maximumWidth: 600
            spacing: 10
            CompactGhostButton { text: "Open Activity Monitor" }
            CompactGhostButton { text: "Open Activity Monitor"; down: true }
        }

        Caption { text: "PresetPillButton — selected, selected pressed, not selected, not selected pressed" }
        RowLayout {
            Layout.maximumWidth: 600
            spacing: 8
            PresetPillButton { text: "Every hour"; selected: true }
            PresetPillButton { text: "Every hour"; selected: true; down: true }
            PresetPillButton { text: "Daily 9:00" }
            PresetPillButton { text: "Daily 9:00"; down: true }
        }

        Caption { text: "BrandLogoView — 20 and 64 points; the fallback at 20 and 64 points" }
        RowLayout {
            spacing: 18
            BrandLogoView { size: 20 }
            BrandLogoView { size: 64 }
            BrandLogoView { size: 20; resourceName: "no-such-logo.png" }
            BrandLogoView { size: 64; resourceName: "no-such-logo.png" }
        }

        Caption { text: "Icon — in UI.text, UI.muted and UI.accent" }
        RowLayout {
            spacing: 14
            Icon { symbol: "sidebar.left"; color: UI.text; size: 18 }
            Icon { symbol: "moon.fill"; color: UI.text; size: 18 }
            Icon { symbol: "sun.max.fill"; color: UI.text; size: 18 }
            Icon { symbol: "bubble.left.and.bubble.right"; color: UI.text; size: 18 }
            Icon { symbol: "house"; color: UI.text; size: 18 }
            Icon { symbol: "gearshape.fill"; color: UI.text; size: 18 }
            Icon { symbol: "trash"; color: UI.muted; size: 18 }
            Icon { symbol: "magnifyingglass"; color: UI.muted; size: 18 }
            Icon { symbol: "doc.on.doc"; color: UI.muted; size: 18 }
            Icon { symbol: "folder"; color: UI.muted; size: 18 }
            Icon { symbol: "terminal"; color: UI.muted; size: 18 }
            Icon { symbol: "checkmark.circle.fill"; color: UI.accent; size: 18 }
            Icon { symbol: "exclamationmark.triangle.fill"; color: UI.accent; size: 18 }
            Icon { symbol: "xmark.circle.fill"; color: UI.accent; size: 18 }
            Icon { symbol: "sparkles"; color: UI.accent; size: 18 }
            Icon { symbol: "paperplane.fill"; color: UI.accent; size: 18 }
        }
    }
}
