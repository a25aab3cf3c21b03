import QtQuick
import QtQuick.Templates as T
import Quillmere.Shell

// The small buttons of the chat-like screens and their headers: white on the accent when
// `primary`, neutral otherwise, faded while disabled. It hugs its label, kept to one line.
//     CompactChatButton { text: "New chat"; symbol: "plus.message.fill"; onClicked: … }
T.Button {
    id: control

    property bool primary: false
    property string symbol

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 8
    bottomPadding: 8
    leftPadding: 13
    rightPadding: 13

    font.pixelSize: 12
    font.weight: Font.DemiBold

    scale: down ? 0.985 : 1
    opacity: !enabled ? 0.45 : down ? 0.94 : 1

    contentItem: ButtonLabel {
        text: control.text
        symbol: control.symbol
        font: control.font
        color: control.primary ? "white" : UI.text
        singleLine: true
    }

    background: ButtonSurface {
        focused: control.visualFocus
        radius: 8
        fill: control.primary ? UI.accent : UI.cardSoft
        stroke: control.primary ? UI.accent : UI.lineSoft
    }
}
