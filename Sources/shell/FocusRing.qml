import QtQuick
import Quillmere.Shell

// The mark of a control that has the keyboard's focus: a 2-point ring in the accent around the
// control's shape, `outset` points outside its edge (0: on the edge, inside it, for a control that
// fills a clipped list). It shows while the control has the focus from the keyboard (Tab), never
// after a click. Put it into the control's background, or into the control itself when its
// background may be hidden or absent:
//     background: Rectangle { radius: 8; FocusRing { shown: control.visualFocus; shapeRadius: 8 } }
Rectangle {
    property bool shown: false
    // The corner radius of the shape it surrounds.
    property real shapeRadius: 4
    property real outset: 4

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -outset
    radius: shapeRadius > 0 ? shapeRadius + outset : 0
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: UI.accent
}
