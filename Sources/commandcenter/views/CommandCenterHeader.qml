import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// The header of both workspaces: the title and the way back to Home.
ColumnLayout {
    signal backPressed()

    Layout.fillWidth: true
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon { symbol: "slider.horizontal.3"; color: UI.accent; size: 22 }
        Text {
            objectName: "screenTitle"
            text: "Control Center"
            color: UI.text
            font.pixelSize: 20
            font.bold: true
            font.family: UI.roundedFamily
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            objectName: "backButton"
            Accessible.name: "Back"
            implicitWidth: backRow.implicitWidth + 24
            implicitHeight: backRow.implicitHeight + 12
            onClicked: backPressed()
            background: Rectangle {
                radius: 6
                color: UI.card
                border.width: 1
                border.color: UI.lineSoft
            }
            contentItem: Item {
                RowLayout {
                    id: backRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { symbol: "arrow.left"; size: 12 }
                    Text { text: "Back"; color: UI.text; font.pixelSize: 12; font.weight: Font.DemiBold }
                }
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 6
            }
        }
    }
    Text {
        text: "Gateway health, repair actions, live resources, and logs"
        color: UI.muted
        font.pixelSize: 12
    }
}
