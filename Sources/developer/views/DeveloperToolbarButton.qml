import QtQuick
import Quillmere.Shell

// A labelled button of the workspace: the title with its symbol before it, accent-filled when
// primary.
CompactChatButton {
    required property string title

    text: title
    opacity: enabled ? 1 : 0.45
}
