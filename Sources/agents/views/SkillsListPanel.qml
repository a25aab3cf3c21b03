import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// A titled, lazily built list of skill rows, or its empty text while it has none.
Rectangle {
    id: panel

    property string title
    property string emptyText
    property var skills
    property bool installPanel: false
    required property SkillsScreenModel screen

    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Text {
            objectName: "panelTitle"
            textFormat: Text.PlainText
            text: panel.title
            color: UI.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "panelEmptyText"
            visible: list.count === 0
            Layout.fillWidth: true
            padding: 12
            textFormat: Text.PlainText
            text: panel.emptyText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        ListView {
            id: list

            objectName: "skillList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: panel.skills
            delegate: SkillRow {
                x: 2
                width: list.width - 4
                screen: panel.screen
                installPanel: panel.installPanel
            }
        }
        Item {
            visible: list.count === 0
            Layout.fillHeight: true
        }
    }
}
