import QtQuick
import QtQuick.Templates as T
import Quillmere.Shell

// The main action of a screen or panel: white on the accent when `primary`, neutral otherwise.
// It hugs its label, and a long label wraps.
//     CTAButton { text: "Refresh"; symbol: "arrow.clockwise"; primary: true; onClicked: … }
T.Button {
    id: control

    property bool primary: false
    property string symbol
    // The label's colour, for the few buttons whose label carries a meaning (a destructive action).
    property color labelColor: primary ? "white" : UI.text

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 26
    rightPadding: 26

    font.family: UI.roundedFamily
    font.pixelSize: 15
    font.weight: Font.Bold

    scale: down ? 0.985 : 1
    // A button that cannot be pressed now is drawn faded.
    opacity: !enabled ? 0.45 : down ? 0.94 : 1

    contentItem: ButtonLabel {
        text: control.text
        symbol: control.symbol
        font: control.font
        color: control.labelColor
    }

    background: ButtonSurface {
        focused: control.visualFocus
        radius: 8
        fill: control.primary ? UI.accent : UI.cardSoft
        // The neutral border is the same faint black in both appearances.
        stroke: control.primary ? UI.accent : Qt.rgba(0, 0, 0, 0.12)
        shadowOpacity: control.primary ? 0.10 : 0.06
        shadowRadius: 4
        shadowOffset: 2
    }
}
