import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// How much of the model's context the next turn would fill, as a gauge and a label.
Rectangle {
    id: bar

    required property ChatHeaderModel header

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: height / 2
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft
    ToolTip.text: "Approximate context used by this chat"

    RowLayout {
        id: row

        anchors.centerIn: parent
        spacing: 10

        Rectangle {
            implicitWidth: 92
            implicitHeight: 6
            radius: 3
            color: UI.lineSoft
            Rectangle {
                objectName: "contextGaugeFill"
                width: bar.header.contextFillWidth
                height: parent.height
                radius: 3
                color: bar.header.contextColorRole === "red" ? UI.red
                     : bar.header.contextColorRole === "orange" ? UI.orange : UI.accent
            }
        }
        Text {
            objectName: "contextLabel"
            text: bar.header.contextLabel
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            maximumLineCount: 1
        }
    }
}
