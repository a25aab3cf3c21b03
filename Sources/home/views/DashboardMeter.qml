import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A titled bar: the label on the right, the fill in `tint` over a pill track.
ColumnLayout {
    id: meter

    property string title
    property double value
    property string label
    property color tint: UI.accent

    Layout.fillWidth: true
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            text: meter.title
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            text: meter.label
            color: UI.muted
            font.pixelSize: 11
            font.family: "monospace"
        }
    }
    Rectangle {
        id: track
        Layout.fillWidth: true
        implicitHeight: 8
        radius: 4
        color: UI.card
        Rectangle {
            objectName: "meterFill"
            height: parent.height
            width: DashboardGeometry.meterFillWidth(track.width, meter.value)
            radius: 4
            color: meter.tint
        }
    }
}
