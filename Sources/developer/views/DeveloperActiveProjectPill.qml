import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The current project's name, its full folder in the tooltip, and a button that reveals the folder.
Rectangle {
    id: pill

    required property DeveloperScreenModel workspace

    implicitWidth: Math.min(260, row.implicitWidth + 20)
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft
    ToolTip.text: InstallerViewModel.developer.developerProjectPath
    ToolTip.visible: pillHover.hovered
    ToolTip.delay: 500

    HoverHandler {
        id: pillHover
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 7
        Icon {
            symbol: "folder.fill"
            color: UI.accent
            size: 11
        }
        Text {
            objectName: "pillProjectName"
            Layout.fillWidth: true
            Layout.maximumWidth: 260 - 20 - 11 - 10 - 14
            text: InstallerViewModel.developer.developerProjectName
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        AbstractButton {
            objectName: "revealProjectButton"
            implicitWidth: 14
            implicitHeight: 14
            Accessible.name: "Reveal project folder"
            ToolTip.text: "Reveal project folder"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onClicked: pill.workspace.revealProjectFolder()
            contentItem: Icon {
                symbol: "arrow.up.right.square"
                color: UI.muted
                size: 10
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
    }
}
