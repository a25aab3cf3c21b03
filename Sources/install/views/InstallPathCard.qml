import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// One of the three recommended paths of the options screen: its symbol and a check mark, the
// title and a two-line detail; accent-tinted while selected.
AbstractButton {
    id: card

    property string title
    property string detail
    property string symbol
    property bool selected: false

    implicitHeight: Math.max(104, content.implicitHeight + 22)
    padding: 11

    background: Rectangle {
        radius: 9
        color: card.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.10) : UI.cardSoft
        border.width: 1
        border.color: card.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.45) : UI.lineSoft
    }
    contentItem: Item {
        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Icon {
                    symbol: card.symbol
                    size: 16
                    color: card.selected ? UI.accent : UI.muted
                }
                Item { Layout.fillWidth: true }
                Icon {
                    symbol: card.selected ? "checkmark.circle.fill" : "circle"
                    size: 16
                    color: card.selected ? UI.accent : UI.muted
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.title
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.detail
                color: UI.muted
                font.pixelSize: 10
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
        }
    }
    FocusRing {
        shown: card.visualFocus
        shapeRadius: 9
    }
}
