import QtQuick
import QtQuick.Controls

// One of the guided install's screens, loaded from `file`, scrolling with hidden indicators.
ScrollView {
    property url file

    ScrollBar.vertical.policy: ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    contentWidth: availableWidth

    Loader {
        width: parent.width
        source: file
    }
}
