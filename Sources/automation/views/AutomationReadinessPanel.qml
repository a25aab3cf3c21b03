import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Whether automation can work, in one row: still checking, ready, or the issues with "Check again".
// The calling screen decides the issues and the state; the panel only draws them.
Rectangle {
    id: panel

    property string title
    property string icon
    property string tint: "muted"
    property string line
    property bool offersCheckAgain: false
    readonly property color tintColor: UI[tint]

    signal checkAgain()

    implicitHeight: Math.max(50, row.implicitHeight + 16)
    radius: 10
    color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.32)

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        Icon {
            Layout.preferredWidth: 22
            symbol: panel.icon
            color: panel.tintColor
            size: 15
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: panel.title
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "readinessLine"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.line
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        CompactGhostButton {
            objectName: "checkAgainButton"
            Layout.fillWidth: false
            visible: panel.offersCheckAgain
            text: "Check again"
            onClicked: panel.checkAgain()
        }
    }
}
