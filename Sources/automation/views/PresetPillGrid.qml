import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Pills in as many columns of at least `minimumColumnWidth` as fit, over [{title, selected}];
// a press reports the pill's index.
GridLayout {
    id: grid

    property var pills: []
    property real minimumColumnWidth: 132
    property string pillNamePrefix: "pill"
    signal chosen(int index)

    columns: Math.max(1, Math.floor((width + columnSpacing) / (minimumColumnWidth + columnSpacing)))
    columnSpacing: 8
    rowSpacing: 8

    Repeater {
        model: grid.pills
        delegate: PresetPillButton {
            required property var modelData
            required property int index

            objectName: grid.pillNamePrefix + index
            Layout.preferredWidth: grid.minimumColumnWidth
            text: modelData.title
            selected: modelData.selected
            onClicked: grid.chosen(index)
        }
    }
}
