import QtQuick
import Quillmere.Shell

// A reply's formatted text. The chunks come rendered already; the first shows at once and each
// further one joins on a later turn of the event loop as a text view of its own, so that a very
// long reply never holds the window: laying out one more chunk costs the same however long the
// reply already is.
Column {
    id: view

    required property var chunks
    // How many chunks the view holds so far.
    readonly property int shown: parts.count
    // The text the view holds so far, as one rich text.
    function shownText() {
        let whole = ""
        for (let index = 0; index < parts.count; ++index)
            whole += parts.get(index).html
        return whole
    }

    function restart() {
        feeder.stop()
        parts.clear()
        if (chunks.length > 0)
            parts.append({ html: chunks[0] })
        if (parts.count < chunks.length)
            feeder.start()
    }

    onChunksChanged: restart()
    Component.onCompleted: restart()

    ListModel {
        id: parts
    }

    Repeater {
        model: parts
        delegate: TextEdit {
            required property string html

            width: view.width
            // Links come in a placeholder colour (a worker knows no palette).
            text: html.replace(/#010203/g, UI.accent.toString())
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: UI.text
            selectionColor: UI.accent
            font.pixelSize: 14
        }
    }

    Timer {
        id: feeder

        // Not 0: a repeating timer of no length never fires again.
        interval: 1
        repeat: true
        onTriggered: {
            if (parts.count >= view.chunks.length) {
                stop()
                return
            }
            parts.append({ html: view.chunks[parts.count] })
        }
    }
}
