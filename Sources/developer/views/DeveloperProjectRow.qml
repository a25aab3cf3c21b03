import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat
import Quillmere.Developer

// One project: its icon, name (a field while renamed) and folder, filled with its colour while it
// is the current one; a click opens it, the menu renames, restyles, reveals or removes it.
AbstractButton {
    id: row

    required property DeveloperProjectListModel projects
    required property DeveloperScreenModel workspace
    required property int index
    required property string projectID
    required property string name
    required property string path
    required property string projectIcon
    required property string colorRole
    required property bool selected
    required property bool editing
    readonly property color projectColor: UI[colorRole]

    objectName: "projectRow"
    implicitHeight: content.implicitHeight + 20
    // A row being renamed does not open on a click: the list refuses it. The row is not disabled
    // for it, which would disable its name field and menu too, and it leaves the keys to the field.
    focusPolicy: editing ? Qt.NoFocus : Qt.StrongFocus
    Accessible.name: name
    onClicked: projects.open(index)

    background: Rectangle {
        radius: 11
        color: row.selected ? row.projectColor : UI.card
        border.width: 1
        border.color: row.selected ? Qt.rgba(row.projectColor.r, row.projectColor.g, row.projectColor.b, 0.65) : UI.lineSoft
    }
    contentItem: Item {
        implicitHeight: content.implicitHeight
    }

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 9

        Icon {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignTop
            symbol: row.projectIcon
            color: row.selected ? "white" : row.projectColor
            size: 13
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            TextField {
                objectName: "projectNameEditor"
                Layout.fillWidth: true
                visible: row.editing
                placeholderText: "Project name"
                text: InstallerViewModel.developer.editingDeveloperProjectName
                color: row.selected ? "white" : UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                padding: 2
                background: null
                onTextEdited: row.projects.setEditingName(text)
                onAccepted: row.projects.commitRename()
                Keys.onEscapePressed: row.projects.cancelRename()
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            Text {
                objectName: "projectName"
                Layout.fillWidth: true
                visible: !row.editing
                text: row.name
                textFormat: Text.PlainText
                color: row.selected ? "white" : UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: row.path
                textFormat: Text.PlainText
                color: row.selected ? Qt.rgba(1, 1, 1, 0.72) : UI.muted
                font.pixelSize: 10
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        AbstractButton {
            id: menuButton

            objectName: "projectMenuButton"
            Layout.preferredWidth: 20
            Layout.alignment: Qt.AlignTop
            implicitHeight: 18
            Accessible.name: "Project actions"
            onClicked: menu.popup(menuButton, 0, menuButton.height)
            contentItem: Icon {
                symbol: "ellipsis"
                color: row.selected ? Qt.rgba(1, 1, 1, 0.8) : UI.muted
                size: 11
            }
            FocusRing {
                shown: menuButton.visualFocus
                shapeRadius: 4
            }
        }
    }

    DeveloperProjectMenu {
        id: menu

        projects: row.projects
        workspace: row.workspace
        row: row.index
        path: row.path
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 11
    }
}
