import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The focus view's one card in place of the introduction and the configuration: where the decision
// is made and the model of each route. The description and the three columns share one row while
// it fits and take two rows when it does not.
Rectangle {
    id: summary

    property string economicalName
    property string reasoningName
    property string codingName

    // The first arrangement whose width fits: the widths of the one-row form's items and gap.
    readonly property bool oneRow: description.implicitWidth + 12 + models.implicitWidth <= width - 28

    implicitHeight: grid.implicitHeight + 28
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    GridLayout {
        id: grid

        objectName: "focusArrangement"
        anchors.fill: parent
        anchors.margins: 14
        columns: summary.oneRow ? 3 : 1
        columnSpacing: 0
        rowSpacing: 10

        RowLayout {
            id: description

            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            Icon {
                symbol: "cpu"
                color: UI.accent
                size: 12
            }
            Text {
                objectName: "focusDecisionLabel"
                text: "DECISION ON " + ThisSystem.machine.toUpperCase()
                textFormat: Text.PlainText
                color: UI.accent
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                text: "Local ONNX routing · the chat request goes to the selected model"
                color: UI.muted
                font.pixelSize: 12
            }
        }
        Item {
            visible: summary.oneRow
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        RowLayout {
            id: models

            spacing: 12
            component ModelColumn: ColumnLayout {
                property alias caption: captionText.text
                property alias name: nameText.text
                Layout.minimumWidth: 110
                spacing: 2
                Text {
                    id: captionText
                    color: UI.muted
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
                Text {
                    id: nameText
                    textFormat: Text.PlainText
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            ModelColumn {
                objectName: "focusSimple"
                caption: "SIMPLE"
                name: summary.economicalName
            }
            ModelColumn {
                objectName: "focusAnalysis"
                caption: "ANALYSIS"
                name: summary.reasoningName
            }
            ModelColumn {
                objectName: "focusCode"
                caption: "CODE"
                name: summary.codingName
            }
        }
    }
}
