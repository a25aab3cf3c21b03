import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// SYSTEM HEALTH: the runtime's status word and six tiles.
SectionCard {
    id: section

    required property CommandCenterScreenModel screen

    RowLayout {
        Layout.fillWidth: true
        SectionTitle { text: "SYSTEM HEALTH" }
        Item { Layout.fillWidth: true }
        StatusPill {
            objectName: "runtimeStatus"
            text: section.screen.runtimeStatusLabel
            textColor: UI[section.screen.runtimeHealthColor]
        }
    }
    GridLayout {
        Layout.fillWidth: true
        columns: 3
        rowSpacing: 10
        columnSpacing: 10
        Repeater {
            model: section.screen.healthTiles
            delegate: HealthTile {}
        }
    }
}
