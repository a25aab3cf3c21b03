import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Every screen that waits for its feature, as the screen area shows it.
Rectangle {
    implicitWidth: 1100
    implicitHeight: grid.implicitHeight + 48
    color: UI.bg

    GridLayout {
        id: grid
        x: 24
        y: 24
        width: parent.width - 48
        columns: 3
        columnSpacing: 24
        rowSpacing: 24

        Repeater {
            model: 21
            Rectangle {
                required property int index
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                color: UI.card
                radius: 12
                border.width: 1
                border.color: UI.lineSoft
                PlaceholderScreen {
                    x: 14
                    y: 14
                    width: parent.width - 28
                    screen: index
                }
            }
        }
    }
}
