import QtQuick
import QtQuick.Templates as T
import Quillmere.Shell

// A button of the Help header: its title alone in a fixed 128 × 42 frame, on the accent when
// primary. Never disabled, never busy.
T.AbstractButton {
    id: button

    property bool primary: false

    implicitWidth: 128
    implicitHeight: 42
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: button.primary ? UI.accent : UI.cardSoft
        border.width: 1
        border.color: button.primary ? UI.accent : UI.lineSoft
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        color: button.primary ? "white" : UI.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        leftPadding: 6
        rightPadding: 6
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 11
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    FocusRing {
        shown: button.visualFocus
        shapeRadius: 8
    }
}
