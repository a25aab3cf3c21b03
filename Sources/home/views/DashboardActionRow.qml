import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Home
import Quillmere.Shell

// A tappable row with an accent icon, title and detail, and a chevron. Also the next best
// action's checklist row: its own tint, a wider icon frame and an arrow.
T.AbstractButton {
    id: row

    property string title
    property string detail
    property string symbol
    property color tint: UI.accent
    property int iconFrame: 20
    property string trailingSymbol: "chevron.right"

    Layout.fillWidth: true
    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 20

    background: Rectangle {
        radius: 9
        color: UI.card
    }
    contentItem: Item {
        RowLayout {
            id: content
            x: 10
            y: 10
            width: row.width - 20
            spacing: 10
            Icon {
                symbol: row.symbol
                color: row.tint
                size: 15
                Layout.preferredWidth: row.iconFrame
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.title
                    color: UI.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.detail
                    color: UI.muted
                    font.pixelSize: 10
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Icon {
                symbol: row.trailingSymbol
                color: UI.muted
                size: 11
            }
        }
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 9
    }
}
