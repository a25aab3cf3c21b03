import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A titled panel of the Home screen: the icon and title over its content, on the soft card. The
// heading is one text with its icon inside it: the screen holds seven panels.
Rectangle {
    id: panel

    property string title
    property string icon
    default property alias content: body.data

    Layout.fillWidth: true
    implicitWidth: Math.max(heading.implicitWidth, body.implicitWidth) + 28
    implicitHeight: body.y + body.implicitHeight + 14
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    Text {
        id: heading
        x: 14
        y: 14
        // The icon's frame and the gap after it.
        leftPadding: 26
        textFormat: Text.PlainText
        text: panel.title
        color: UI.text
        font.pixelSize: 14
        font.weight: Font.DemiBold

        Icon {
            width: 18
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            symbol: panel.icon
            color: UI.accent
            size: 14
        }
    }
    ColumnLayout {
        id: body
        x: 14
        y: heading.y + heading.height + 12
        width: parent.width - 28
        spacing: 0
    }
}
