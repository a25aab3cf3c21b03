import QtQuick
import Quillmere.Shell

// CTAButton's look and keys on the plain button, for the window's first screen, which is drawn
// before the controls library loads (see PlainButton). Elsewhere use CTAButton.
//     PlainCTAButton { text: "Refresh"; primary: true; onClicked: … }
PlainButton {
    id: control

    property bool primary: false
    property string symbol
    // The label's colour, for the few buttons whose label carries a meaning (a destructive action).
    property color labelColor: primary ? "white" : UI.text

    implicitWidth: label.implicitWidth + 52
    implicitHeight: label.implicitHeight + 28
    scale: down ? 0.985 : 1
    // A button that cannot be pressed now is drawn faded.
    opacity: !enabled ? 0.45 : down ? 0.94 : 1

    ButtonSurface {
        anchors.fill: parent
        focused: control.visualFocus
        radius: 8
        fill: control.primary ? UI.accent : UI.cardSoft
        // The neutral border is the same faint black in both appearances.
        stroke: control.primary ? UI.accent : Qt.rgba(0, 0, 0, 0.12)
        shadowOpacity: control.primary ? 0.10 : 0.06
        shadowRadius: 4
        shadowOffset: 2
    }
    ButtonLabel {
        id: label
        x: 26
        y: 14
        width: control.width - 52
        height: control.height - 28
        text: control.text
        symbol: control.symbol
        font.family: UI.roundedFamily
        font.pixelSize: 15
        font.weight: Font.Bold
        color: control.labelColor
    }
}
