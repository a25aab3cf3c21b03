import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Shell

// The footer buttons of editor sheets: white on the accent when `primary`, neutral otherwise.
// At least 178 × 42 points when primary and 124 × 42 when neutral, the label centred and kept
// to one line.
//     SheetActionButton { text: "Save"; primary: true; onClicked: … }
T.Button {
    id: control

    property bool primary: false
    property string symbol

    // The label's room before the side padding.
    readonly property real minimumLabelWidth: primary ? 150 : 96
    readonly property real minimumLabelHeight: 42

    Layout.minimumWidth: minimumLabelWidth + leftPadding + rightPadding
    Layout.minimumHeight: minimumLabelHeight
    implicitWidth: Math.max(minimumLabelWidth, implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(minimumLabelHeight, implicitContentHeight)
    topPadding: 0
    bottomPadding: 0
    leftPadding: 14
    rightPadding: 14

    font.pixelSize: 14
    font.weight: Font.DemiBold

    opacity: !enabled ? 0.5 : down ? 0.86 : 1
    scale: down ? 0.985 : 1

    contentItem: ButtonLabel {
        text: control.text
        symbol: control.symbol
        font: control.font
        color: control.primary ? "white" : UI.text
        singleLine: true
    }

    background: ButtonSurface {
        focused: control.visualFocus
        radius: 10
        fill: control.primary ? UI.accent : UI.cardSoft
        stroke: control.primary ? UI.accent : UI.lineSoft
    }
}
