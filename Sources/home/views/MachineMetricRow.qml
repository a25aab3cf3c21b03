import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A value line on the card colour, padded like a gauge row.
Rectangle {
    id: metric

    property string title
    property string value

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 14
    radius: 8
    color: UI.card

    MachineValueLine {
        id: line
        x: 10
        y: 7
        width: parent.width - 20
        title: metric.title
        value: metric.value
    }
}
