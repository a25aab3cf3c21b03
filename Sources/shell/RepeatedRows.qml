import QtQuick
import QtQuick.Layouts

// The rows a Repeater makes in a column layout, one under another:
//     RepeatedRows { spacing: 8; Repeater { model: rows; SomeRow { width: parent ? parent.width : 0 } } }
// A Repeater straight in a layout crashed the window (when its list changed while the layout was
// being computed, the layout kept a row the Repeater had just destroyed), so the rows sit in this
// Column. The rows take their width from the Column, which Qt 6.4's layouts handle badly on two
// counts, both mended here:
// - Until the layout has sized it the Column measures nothing at all, and a layout never gave such
//   an item a size once it had started at none: the rows stayed drawn over one another at its top.
//   The smallest size keeps it counted.
// - Left to the Column, its preferred width would be its own width, so each width the layout gave
//   it changed what it asked for, which the layouts around it took for a loop and abandoned half
//   done (the last rows cut off). The layout is told the widest row's own width instead, which the
//   Column's width does not change.
Column {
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
}
