import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// "Agent" and its picker over the editor's agent options; an editor may add lines of its own
// under it, as children.
ColumnLayout {
    id: section

    property var options: []
    property int currentIndex: -1
    signal activated(int index)

    spacing: 6

    FormSectionLabel {
        text: "Agent"
    }
    FormMenuPicker {
        objectName: "agentPicker"
        model: section.options
        currentIndex: section.currentIndex
        onActivated: index => section.activated(index)
    }
}
