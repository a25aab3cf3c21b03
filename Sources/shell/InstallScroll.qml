import QtQuick
import QtQuick.Controls

// One of the guided install's screens, loaded from `file`, scrolling with hidden indicators.
// A `centred` screen stands in the middle of the area, across and down; only when it is taller
// than the area does it start at the top and scroll, so that none of it is out of reach.
ScrollView {
    id: scroll

    property url file
    property bool centred: false

    // Its size is always given by the screen area; its own would follow its content, which
    // follows it.
    implicitWidth: 0
    implicitHeight: 0
    ScrollBar.vertical.policy: ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    contentWidth: availableWidth

    Item {
        width: scroll.availableWidth
        implicitHeight: scroll.centred ? Math.max(loaded.height, scroll.height) : loaded.height

        Loader {
            id: loaded

            objectName: "installScreen"
            y: scroll.centred ? Math.max(0, (parent.height - height) / 2) : 0
            width: parent.width
            source: scroll.file
        }
    }
}
