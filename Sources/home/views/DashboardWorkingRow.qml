import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Home
import Quillmere.Shell

// A "Working now" row: green when healthy, the value shortened in the middle, a status mark.
T.AbstractButton {
    id: row

    property string title
    property string value
    property string symbol
    property bool healthy

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 18

    background: Rectangle {
        radius: 9
        color: UI.card
    }
    contentItem: Item {
        RowLayout {
            id: content
            x: 9
            y: 9
            width: row.width - 18
            spacing: 9
            Icon {
                symbol: row.symbol
                color: row.healthy ? UI.green : UI.orange
                size: 13
                Layout.preferredWidth: 18
            }
            Text {
                textFormat: Text.PlainText
                text: row.title
                color: UI.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "workingValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: row.value
                color: UI.muted
                font.pixelSize: 10
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Icon {
                symbol: row.healthy ? "checkmark.circle.fill" : "circle.dashed"
                color: row.healthy ? UI.green : UI.muted
                size: 12
            }
        }
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 9
    }
}
