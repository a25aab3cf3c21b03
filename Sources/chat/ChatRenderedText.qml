import QtQuick
import Quillmere.Shell

// A reply's formatted text. The chunks come rendered already; the first shows at once and each
// further one joins on a later turn of the event loop, so that a very long reply never holds the
// window while it lays out.
TextEdit {
    id: view

    required property var chunks
    // How many chunks the view holds so far.
    property int shown: 0

    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    color: UI.text
    selectionColor: UI.accent
    font.pixelSize: 14

    function restart() {
        feeder.stop()
        shown = chunks.length > 0 ? 1 : 0
        text = chunks.length > 0 ? chunks[0] : ""
        if (shown < chunks.length)
            feeder.start()
    }

    onChunksChanged: restart()
    Component.onCompleted: restart()

    Timer {
        id: feeder

        interval: 0
        repeat: true
        onTriggered: {
            if (view.shown >= view.chunks.length) {
                stop()
                return
            }
            view.append(view.chunks[view.shown])
            view.shown += 1
        }
    }
}
