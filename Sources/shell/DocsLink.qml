import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A link to a page of OpenClaw's documentation, opened in the default browser.
//     DocsLink { text: "How it works"; path: "/concepts/decision-models" }
AbstractButton {
    id: link

    property string path

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.Link
    Accessible.name: text
    ToolTip.text: "docs.openclaw.ai" + path
    ToolTip.visible: hovered
    ToolTip.delay: 600
    onClicked: InstallerViewModel.models.openOpenClawDocsPage(path)

    contentItem: Text {
        id: label
        text: link.text
        textFormat: Text.PlainText
        color: UI.accent
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.underline: link.hovered
    }
    background: null
    FocusRing {
        shown: link.visualFocus
        shapeRadius: 4
    }
}
