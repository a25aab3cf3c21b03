import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// CompactGhostButton's look and keys on the plain button, for the window's first screen, which is
// drawn before the controls library loads (see PlainButton). Elsewhere use CompactGhostButton.
//     PlainCompactGhostButton { text: "Refresh"; symbol: "arrow.clockwise"; onClicked: … }
PlainButton {
    id: control

    property string symbol
    // A long label is cut at its end instead of wrapping.
    property bool singleLine: false

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 16
    scale: down ? 0.985 : 1
    opacity: down ? 0.92 : 1

    ButtonSurface {
        anchors.fill: parent
        focused: control.visualFocus
        radius: 8
        fill: UI.card
        stroke: UI.line
        shadowOpacity: 0.08
        shadowRadius: 3
        shadowOffset: 1
    }
    ButtonLabel {
        id: label
        x: 10
        y: 8
        width: control.width - 20
        height: control.height - 16
        text: control.text
        symbol: control.symbol
        singleLine: control.singleLine
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: UI.text
    }
}
