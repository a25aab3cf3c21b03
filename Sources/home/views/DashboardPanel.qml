import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A titled panel of the Home screen: the icon and title over its content, on the soft card.
Rectangle {
    id: panel

    property string title
    property string icon
    default property alias content: body.data

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        RowLayout {
            spacing: 8
            Icon {
                symbol: panel.icon
                color: UI.accent
                size: 14
                Layout.preferredWidth: 18
            }
            Text {
                textFormat: Text.PlainText
                text: panel.title
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
