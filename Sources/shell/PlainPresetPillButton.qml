import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// PresetPillButton's look and keys on the plain button, for the window's first screen, which is
// drawn before the controls library loads (see PlainButton). Elsewhere use PresetPillButton.
//     PlainPresetPillButton { text: "Essentials"; selected: true; onClicked: … }
PlainButton {
    id: control

    property bool selected: false
    property string symbol

    Layout.fillWidth: true
    Layout.minimumHeight: 34
    implicitWidth: label.implicitWidth + 20
    implicitHeight: Math.max(34, label.implicitHeight)
    opacity: down ? 0.88 : 1

    ButtonSurface {
        anchors.fill: parent
        focused: control.visualFocus
        radius: 9
        fill: control.selected ? UI.accent : UI.cardSoft
        stroke: control.selected ? UI.accent : UI.lineSoft
    }
    ButtonLabel {
        id: label
        x: 10
        width: control.width - 20
        height: control.height
        text: control.text
        symbol: control.symbol
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: control.selected ? "white" : UI.text
        singleLine: true
    }
}
