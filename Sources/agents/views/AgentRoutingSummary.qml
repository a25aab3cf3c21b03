import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// "Used in": where an agent does work, one badge per route in a row that grows to the right.
ColumnLayout {
    id: summary

    // Each {label, icon, tint}: the routes, or the one "Not assigned yet".
    property var routes: []

    spacing: 7

    Text {
        text: "Used in"
        color: UI.muted
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
    Row {
        objectName: "routeBadges"
        spacing: 6
        Repeater {
            model: summary.routes
            delegate: CapsuleBadge {
                required property var modelData
                label: modelData.label
                icon: modelData.icon
                tint: UI[modelData.tint]
                outlineOpacity: 0.24
                verticalInset: 4
            }
        }
    }
}
