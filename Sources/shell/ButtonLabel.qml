import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The label every button style draws: an optional icon before the text, centred in the room the
// style gives it. With `singleLine` a long text is cut at its end; otherwise it wraps.
Item {
    id: label

    property string text
    property string symbol
    property color color
    property font font
    property bool singleLine: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row

        anchors.centerIn: parent
        width: Math.min(implicitWidth, label.width)
        spacing: 6

        Icon {
            visible: label.symbol !== ""
            symbol: label.symbol
            color: label.color
            size: label.font.pixelSize
        }

        Text {
            visible: label.text !== ""
            Layout.fillWidth: true
            text: label.text
            textFormat: Text.PlainText
            font: label.font
            color: label.color
            horizontalAlignment: Text.AlignHCenter
            wrapMode: label.singleLine ? Text.NoWrap : Text.Wrap
            elide: label.singleLine ? Text.ElideRight : Text.ElideNone
        }
    }
}
