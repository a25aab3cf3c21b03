import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// A quiet warning under the editor once the prompt is large; nothing, and no space, below that.
RowLayout {
    id: indicator

    property string text
    readonly property string label: ChatComposerRules.promptSizeText(text)

    visible: label !== ""
    spacing: 4

    Icon {
        symbol: "doc.text.magnifyingglass"
        color: UI.orange
        size: 10
    }
    Text {
        objectName: "promptSizeLabel"
        text: indicator.label
        textFormat: Text.PlainText
        color: UI.orange
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
}
