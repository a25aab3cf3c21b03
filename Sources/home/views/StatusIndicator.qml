import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A dot in `tint` beside a title over its value, on the card colour.
Rectangle {
    id: indicator

    property string title
    property string value
    property color tint

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: UI.card

    RowLayout {
        id: row
        x: 12
        y: 8
        spacing: 8
        Rectangle {
            width: 10
            height: 10
            radius: 5
            color: indicator.tint
        }
        ColumnLayout {
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: indicator.title
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "indicatorValue"
                textFormat: Text.PlainText
                text: indicator.value
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
