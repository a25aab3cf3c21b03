import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Shell

// A quiet button inside cards and lists, always neutral. In a layout it takes the full width,
// with its label centred; a long label wraps.
//     CompactGhostButton { text: "Open Activity Monitor"; onClicked: … }
T.Button {
    id: control

    property string symbol
    // A long label is cut at its end instead of wrapping.
    property bool singleLine: false

    Layout.fillWidth: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 8
    bottomPadding: 8
    leftPadding: 10
    rightPadding: 10

    font.pixelSize: 12
    font.weight: Font.DemiBold

    scale: down ? 0.985 : 1
    opacity: down ? 0.92 : 1

    contentItem: ButtonLabel {
        text: control.text
        symbol: control.symbol
        singleLine: control.singleLine
        font: control.font
        color: UI.text
    }

    background: ButtonSurface {
        focused: control.visualFocus
        radius: 8
        fill: UI.card
        stroke: UI.line
        shadowOpacity: 0.08
        shadowRadius: 3
        shadowOffset: 1
    }
}
