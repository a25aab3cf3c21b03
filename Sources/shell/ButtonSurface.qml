import QtQuick
import Quillmere.Shell

// What every button style draws behind its label: a rounded rectangle, filled and stroked with a
// 1-point line centred on its outline, over an optional soft drop shadow, and the focus ring while
// the button has the keyboard's focus (`focused`, bound to the control's visualFocus).
Item {
    id: surface

    property real radius
    property color fill
    property color stroke
    // Black at this opacity (0: no shadow), blurred over `shadowRadius`, `shadowOffset` down.
    property real shadowOpacity: 0
    property real shadowRadius: 0
    property real shadowOffset: 0
    property bool focused: false

    // One item draws the whole shadow: screens hold many buttons.
    SoftShadow {
        visible: surface.shadowOpacity > 0 && surface.shadowRadius > 0
        x: -surface.shadowRadius
        y: surface.shadowOffset - surface.shadowRadius
        width: surface.width + 2 * surface.shadowRadius
        height: surface.height + 2 * surface.shadowRadius
        shapeRadius: surface.radius
        strength: surface.shadowOpacity
        blur: surface.shadowRadius
    }

    // One rectangle half a point larger all round, so that its 1-point border lies centred on
    // the outline. Fill and border do not overlap, so a pressed (translucent) button shows no
    // darker ring where they would.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -0.5
        radius: surface.radius + 0.5
        color: surface.fill
        border.width: 1
        border.color: surface.stroke
    }

    FocusRing {
        shown: surface.focused
        shapeRadius: surface.radius
    }
}
