import QtQuick
import Quillmere.Shell

// Pills in as many columns of at least `minimumColumnWidth` as fit, sharing the width, over
// [{title, selected}]; a press reports the pill's index. The columns follow `availableWidth`, which
// an owner that knows its width before its layouts run passes in, so the height never waits a frame.
Item {
    id: grid

    property var pills: []
    property real minimumColumnWidth: 132
    property string pillNamePrefix: "pill"
    property real availableWidth: width
    readonly property real spacing: 8
    readonly property int columns: Math.max(1, Math.floor((availableWidth + spacing) / (minimumColumnWidth + spacing)))
    readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
    readonly property real cellHeight: 34
    signal chosen(int index)

    implicitWidth: minimumColumnWidth
    implicitHeight: pills.length > 0 ? Math.ceil(pills.length / columns) * (cellHeight + spacing) - spacing : 0

    Repeater {
        model: grid.pills
        delegate: PresetPillButton {
            required property var modelData
            required property int index

            objectName: grid.pillNamePrefix + index
            x: (index % grid.columns) * (grid.cellWidth + grid.spacing)
            y: Math.floor(index / grid.columns) * (grid.cellHeight + grid.spacing)
            width: grid.cellWidth
            height: grid.cellHeight
            text: modelData.title
            selected: modelData.selected
            onClicked: grid.chosen(index)
        }
    }
}
