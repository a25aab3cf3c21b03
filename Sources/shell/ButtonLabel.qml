import QtQuick
import Quillmere.Shell

// The label every button style draws: an optional icon before the text, centred in the room the
// style gives it. With `singleLine` a long text is cut at its end; otherwise it wraps. Two items
// placed by hand: screens hold many buttons, and a layout per label cost them more than the rest.
Item {
    id: label

    property string text
    property string symbol
    property color color
    property font font
    property bool singleLine: false

    // What the icon takes before the text: its size, and the gap after it when there is a text.
    readonly property real iconRoom: symbol === "" ? 0 : font.pixelSize + (text === "" ? 0 : 6)

    // In whole points, as a layout would lay it out.
    implicitWidth: Math.ceil(iconRoom + (text === "" ? 0 : title.implicitWidth))
    implicitHeight: Math.ceil(Math.max(symbol === "" ? 0 : font.pixelSize, text === "" ? 0 : title.implicitHeight))

    Icon {
        visible: label.symbol !== ""
        x: title.x - label.iconRoom
        anchors.verticalCenter: parent.verticalCenter
        symbol: label.symbol
        color: label.color
        size: label.font.pixelSize
    }

    Text {
        id: title

        visible: label.text !== ""
        // The icon and the text stand together in the middle; a text wider than the room wraps
        // (or is cut) in what the icon leaves.
        width: Math.min(implicitWidth, Math.max(0, label.width - label.iconRoom))
        x: Math.round((label.width - width - label.iconRoom) / 2) + label.iconRoom
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        font: label.font
        color: label.color
        horizontalAlignment: Text.AlignHCenter
        wrapMode: label.singleLine ? Text.NoWrap : Text.Wrap
        elide: label.singleLine ? Text.ElideRight : Text.ElideNone
    }
}
