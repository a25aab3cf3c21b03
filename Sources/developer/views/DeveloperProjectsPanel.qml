import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The projects column: every project whose folder exists, newest opened first, the current one
// marked; a click opens one, "+" makes a new one.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace

    radius: 16
    color: Qt.rgba(UI.cardSoft.r, UI.cardSoft.g, UI.cardSoft.b, 0.65)
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Projects"
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            AbstractButton {
                objectName: "newProjectButton"
                implicitWidth: 22
                implicitHeight: 22
                Accessible.name: "New Developer project"
                ToolTip.text: "New Developer project"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                onClicked: InstallerViewModel.developer.developerNewApp()
                contentItem: Icon {
                    symbol: "plus"
                    color: UI.accent
                    size: 12
                }
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: 4
                }
            }
        }
        Rectangle {
            objectName: "noProjects"
            Layout.fillWidth: true
            visible: projectList.count === 0
            implicitHeight: emptyText.implicitHeight + 20
            radius: 10
            color: UI.card
            Text {
                id: emptyText

                anchors.fill: parent
                anchors.margins: 10
                text: "No Developer project yet."
                color: UI.muted
                font.pixelSize: 11
            }
        }
        ListView {
            id: list

            objectName: "projectList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: DeveloperProjectListModel {
                id: projectList

                state: InstallerViewModel.developer
            }
            delegate: DeveloperProjectRow {
                width: list.width
                projects: projectList
                workspace: panel.workspace
            }
        }
    }
}
