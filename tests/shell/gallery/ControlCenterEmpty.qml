import QtQuick
import Quillmere.Shell
import Quillmere.Home

// The control centre before any refresh: offline, "Unknown", zero gauges, no processes, no
// catalogue and no output.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 1500
    color: UI.bg2

    ControlCenterScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
    }
}
