import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere.Shell

// A topic card of the Help screen: a tinted symbol, the title over a two-line detail, and an arrow.
// The whole card is the click target; it has no chrome of its own beyond its soft card.
T.AbstractButton {
    id: card

    property string detail
    property string symbol
    property color tint: UI.accent

    implicitWidth: 260
    implicitHeight: 68
    Accessible.name: text

    background: Rectangle {
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
    }
    contentItem: RowLayout {
        anchors.fill: parent
        anchors.margins: 11
        spacing: 10
        Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.12)
            Icon {
                anchors.centerIn: parent
                symbol: card.symbol
                color: card.tint
                size: 15
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.text
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.detail
                color: UI.muted
                font.pixelSize: 10
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
        Icon {
            symbol: "arrow.right"
            color: UI.muted
            size: 10
        }
    }
    FocusRing {
        shown: card.visualFocus
        shapeRadius: 10
    }
}
