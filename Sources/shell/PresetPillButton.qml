import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Shell

// One of a row of preset choices; the chosen one is `selected`, white on the accent. In a
// layout it takes the full width, at least 34 points high, its label centred on one line.
// Pressing only dims it.
//     PresetPillButton { text: "Every hour"; selected: preset === "hourly"; onClicked: … }
T.Button {
    id: control

    property bool selected: false
    property string symbol

    Layout.fillWidth: true
    Layout.minimumHeight: 34
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(34, implicitContentHeight)
    topPadding: 0
    bottomPadding: 0
    leftPadding: 10
    rightPadding: 10

    font.pixelSize: 12
    font.weight: Font.DemiBold

    opacity: down ? 0.88 : 1

    contentItem: ButtonLabel {
        text: control.text
        symbol: control.symbol
        font: control.font
        color: control.selected ? "white" : UI.text
        singleLine: true
    }

    background: ButtonSurface {
        focused: control.visualFocus
        radius: 9
        fill: control.selected ? UI.accent : UI.cardSoft
        stroke: control.selected ? UI.accent : UI.lineSoft
    }
}
