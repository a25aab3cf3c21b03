import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A small tile: the value over its label.
Rectangle {
    id: stat

    property string label
    property string value

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight + 18
    radius: 9
    color: UI.card

    ColumnLayout {
        id: column
        x: 9
        y: 9
        width: parent.width - 18
        spacing: 2
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: stat.value
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            text: stat.label
            color: UI.muted
            font.pixelSize: 10
        }
    }
}
