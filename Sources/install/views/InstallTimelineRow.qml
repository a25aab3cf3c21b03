import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// One stage of the install timeline: its index, the state's mark, the title and the state's label.
Rectangle {
    id: row

    property string index
    property string title
    property string icon
    property string tint
    property string label
    property bool settled: false
    readonly property color tone: tint === "green" ? UI.green : tint === "red" ? UI.red : tint === "accent" ? UI.accent : UI.muted

    implicitHeight: line.implicitHeight + 18
    radius: 9
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, settled ? 0.28 : 0.12)

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        spacing: 10
        Text {
            Layout.preferredWidth: 34
            textFormat: Text.PlainText
            text: row.index
            color: UI.muted
            font.family: "monospace"
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Item {
            Layout.preferredWidth: 20
            implicitHeight: 15
            Icon {
                anchors.centerIn: parent
                symbol: row.icon
                color: row.tone
                size: 15
            }
        }
        Text {
            textFormat: Text.PlainText
            text: row.title
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "stateLabel"
            textFormat: Text.PlainText
            text: row.label
            color: row.tone
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
