import QtQuick
import Quillmere.Shell

// The kit's waiting indicator: a ring of eight dots, one bright and its two followers fading, that
// steps round eight times a second. Each step redraws its own small square only; a running
// animation would ask the window for a whole frame sixty times a second. It runs only while it is
// shown: in a hidden row or a screen not on view its timer stands.
Item {
    id: indicator

    property bool running: true
    property color color: UI.text
    // The bright dot: 0 to 7, clockwise from the top.
    property int step: 0

    implicitWidth: 22
    implicitHeight: 22

    Timer {
        objectName: "waitingIndicatorStep"
        interval: 125
        repeat: true
        running: indicator.running && indicator.visible
        onTriggered: indicator.step = (indicator.step + 1) % 8
    }

    Repeater {
        model: 8

        Rectangle {
            required property int index
            readonly property real angle: index * Math.PI / 4
            readonly property real ring: Math.min(indicator.width, indicator.height) / 2 - width / 2
            // How many steps behind the bright dot this one is.
            readonly property int behind: (indicator.step - index + 8) % 8

            width: Math.max(2, Math.round(Math.min(indicator.width, indicator.height) / 5))
            height: width
            radius: width / 2
            x: indicator.width / 2 + ring * Math.sin(angle) - width / 2
            y: indicator.height / 2 - ring * Math.cos(angle) - height / 2
            color: indicator.color
            opacity: behind === 0 ? 1 : behind === 1 ? 0.7 : behind === 2 ? 0.45 : 0.2
        }
    }
}
