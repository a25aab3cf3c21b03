import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// A numbered suggestion of the ready screen. It has no action.
Rectangle {
    id: row

    property string number
    property string title
    property string detail

    implicitHeight: line.implicitHeight + 16
    radius: 8
    color: UI.card

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12
        Rectangle {
            implicitWidth: 26
            implicitHeight: 26
            radius: 13
            color: UI.accent
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: row.number
                color: "white"
                font.family: UI.roundedFamily
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                textFormat: Text.PlainText
                text: row.title
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.detail
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        Icon {
            symbol: "chevron.right"
            color: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.4)
            size: 12
        }
    }
}
