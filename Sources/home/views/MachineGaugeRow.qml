import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A value line over a bar; the fill in the tint its ratio earned, never shorter than a stub.
Rectangle {
    id: gauge

    property string title
    property string value
    property double ratio
    property string tint: "green"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 14
    radius: 8
    color: UI.card

    ColumnLayout {
        id: column
        x: 10
        y: 7
        width: parent.width - 20
        spacing: 5
        MachineValueLine {
            title: gauge.title
            value: gauge.value
        }
        Rectangle {
            id: track
            Layout.fillWidth: true
            implicitHeight: 8
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.08)
            Rectangle {
                objectName: "gaugeFill"
                height: parent.height
                width: DashboardGeometry.gaugeFillWidth(track.width, gauge.ratio)
                radius: 4
                color: UI[gauge.tint]
            }
        }
    }
}
