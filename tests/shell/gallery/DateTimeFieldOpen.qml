import QtQuick
import Quillmere.Shell

// The kit's date-and-time field with its month grid and time spin boxes open.
Rectangle {
    implicitWidth: 420
    implicitHeight: 420
    color: UI.bg2

    DateTimeField {
        id: field

        x: 20
        y: 20
        width: 300
        date: new Date(2026, 11, 18, 8, 30)
    }
    // The grid opens once the page is in a window.
    onParentChanged: if (parent) field.openCalendar()
}
