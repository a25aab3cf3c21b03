import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// One local model of the install options: its family mark, its name, its badges, a line of summary,
// size and context, and the Select pill. Pressing anywhere chooses it.
AbstractButton {
    id: row

    required property string name
    required property string family
    required property string summary
    required property string size
    required property string context
    required property var badges
    readonly property bool selected: InstallerViewModel.localModels.selectedModel === name
    readonly property bool recommended: InstallerViewModel.localModels.recommendation === name

    implicitWidth: 560
    implicitHeight: content.implicitHeight + 20
    leftPadding: 10
    rightPadding: 12
    Accessible.name: ModelMarks.displayName(name)
    onClicked: InstallerViewModel.localModels.selectedModel = name

    component Badge: Rectangle {
        property string text
        property color tone
        implicitWidth: label.implicitWidth + 10
        implicitHeight: label.implicitHeight + 4
        radius: 6
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
        Text {
            id: label
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: parent.tone
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    background: Rectangle {
        radius: 9
        color: row.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.1) : UI.cardSoft
        border.width: 1
        border.color: row.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.55) : UI.lineSoft
    }
    contentItem: RowLayout {
        id: content
        spacing: 10

        ModelFamilyMark {
            family: row.family
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            // The name keeps a line of its own, whole (wrapped where the row is narrow); the
            // badges wrap below it rather than crowd it.
            Text {
                objectName: "rowName"
                Layout.fillWidth: true
                text: ModelMarks.displayName(row.name)
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Flow {
                objectName: "rowBadges"
                Layout.fillWidth: true
                visible: row.recommended || row.badges.length > 0
                spacing: 6
                Badge {
                    visible: row.recommended
                    text: "Recommended"
                    tone: UI.green
                }
                Repeater {
                    model: row.badges
                    delegate: Badge {
                        required property string modelData
                        text: modelData
                        tone: UI[ModelMarks.badgeColor(modelData)]
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: row.summary + " · " + row.size + " · " + row.context
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Rectangle {
            Layout.leftMargin: 10
            implicitWidth: pill.implicitWidth + 20
            implicitHeight: pill.implicitHeight + 8
            radius: height / 2
            color: row.selected ? UI.accent : UI.cardSoft
            border.width: row.selected ? 0 : 1
            border.color: UI.lineSoft
            Text {
                id: pill
                anchors.centerIn: parent
                text: row.selected ? "Selected" : "Select"
                textFormat: Text.PlainText
                color: row.selected ? "white" : UI.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 6
    }
}
