import QtQuick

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

    // The blur is a stack of faint rounded rectangles, from `shadowRadius` inside the edge to as
    // far outside it, so the shadow fades out like a blurred one and every scene-graph backend
    // (the software one included) can draw it.
    Repeater {
        id: shadow

        readonly property int layers: surface.shadowOpacity > 0 ? Math.ceil(surface.shadowRadius) * 2 : 0

        model: layers

        Rectangle {
            required property int index
            readonly property real spread: surface.shadowRadius * ((2 * index + 1) / shadow.layers - 1)

            x: -spread
            y: surface.shadowOffset - spread
            width: surface.width + 2 * spread
            height: surface.height + 2 * spread
            radius: Math.max(0, surface.radius + spread)
            color: "black"
            // Where every layer overlaps, the stack adds up to `shadowOpacity`.
            opacity: 1 - Math.pow(1 - surface.shadowOpacity, 1 / shadow.layers)
        }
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
