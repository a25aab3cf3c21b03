import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A pop-up menu picker drawn with the palette, for lists that can be long (its menu creates only
// the rows in view). Like every picker of the kit it shows `currentIndex` as bound and reports the
// user's choice through `activated(index)`.
//     MenuPicker { model: choices; textRole: "displayName"; currentIndex: i; onActivated: … }
ComboBox {
    id: picker

    implicitHeight: 28
    opacity: enabled ? 1 : 0.5
    font.pixelSize: 12
    palette.button: UI.cardSoft
    palette.buttonText: UI.text
    palette.text: UI.text
    palette.window: UI.card
    palette.base: UI.card
    palette.light: UI.cardSoft
    palette.mid: UI.lineSoft
    palette.dark: UI.muted
    palette.windowText: UI.text
    palette.highlight: UI.accent
    palette.highlightedText: "white"

    background: Rectangle {
        radius: 7
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        FocusRing {
            shown: picker.visualFocus
            shapeRadius: 7
        }
    }
    // The kit's own arrow: the style's is a picture, and the first picture Qt reads by guessing its
    // format makes it load every image plugin it has, in the window's first frame.
    indicator: Icon {
        x: picker.width - width - 10
        y: (picker.height - height) / 2
        symbol: "chevron.down"
        color: UI.muted
        size: 10
    }
    contentItem: Text {
        leftPadding: 10
        rightPadding: picker.indicator.width + 4
        text: picker.displayText
        textFormat: Text.PlainText
        font: picker.font
        color: UI.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideMiddle
    }
    // The choices are names from the tools and the user: each shows as the text it is. (As the
    // style's own delegate, it reads the row from the context, for lists and models alike.) The
    // list opens over the window, out of the picker's palette: its rows draw their own colours,
    // the row under the pointer or the keys tinted with the accent, readable in either appearance.
    delegate: ItemDelegate {
        id: row

        width: ListView.view.width
        text: picker.textRole ? (Array.isArray(picker.model) ? modelData[picker.textRole] : model[picker.textRole]) : modelData
        font.weight: picker.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: picker.highlightedIndex === index
        hoverEnabled: picker.hoverEnabled
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 40
            color: row.down ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.26)
                 : row.highlighted ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.16) : "transparent"
        }
        contentItem: Text {
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            color: UI.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
        }
    }
}
