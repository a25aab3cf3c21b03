import QtQuick
import QtQuick.Layouts

// The rows a Repeater makes in a column layout, one under another:
//     RepeatedRows { spacing: 8; Repeater { model: rows; SomeRow { width: parent ? parent.width : 0 } } }
// A Repeater straight in a layout crashed the window (when its list changed while the layout was
// being computed, the layout kept a row the Repeater had just destroyed), so the rows sit in this
// Column. Two more things keep the rows where they belong with Qt 6.4's layouts:
// - The rows take their width from the Column, so until the layout has sized it the Column
//   measures nothing at all, and a layout never gave such an item a size once it had started at
//   none (the rows stayed drawn over one another at its top). The smallest size keeps it counted.
// - Sized by the layout, the rows lay out again and change the Column's size while the layouts
//   around it are still arranging, which they take for a loop and abandon half done (the last
//   rows cut off). So the layout is told the widest row's own width, which its width does not
//   change, and the Column's height once the turn that changed it is over.
Column {
    id: rows

    // The height the layout is told.
    property real settledHeight: 1

    function settle() {
        settledHeight = Math.max(1, implicitHeight)
    }
    function widestRow() {
        let widest = 1
        for (let i = 0; i < children.length; ++i)
            widest = Math.max(widest, children[i].implicitWidth)
        return widest
    }

    Layout.fillWidth: true
    Layout.minimumWidth: 1
    Layout.minimumHeight: 1
    Layout.preferredWidth: widestRow()
    Layout.preferredHeight: settledHeight
    onImplicitHeightChanged: Qt.callLater(settle)
}
