import QtQuick

// The tip that comes up over an item while the pointer rests on it, as the controls library's
// attached ToolTip shows it. The tip itself is a popup of that library: it is built the first
// time it is wanted, so that a view with tips is drawn without the library.
//     PlainButton { id: copy; HoverTip { text: "Copy token summary"; shown: copy.hovered } }
Loader {
    property string text
    property bool shown: false
    // In milliseconds, before the tip comes up.
    property int delay: 0

    anchors.fill: parent
    active: false
    onShownChanged: if (shown) active = true
    source: "qrc:/qt/qml/Quillmere/Shell/HoverTipPopup.qml"
}
