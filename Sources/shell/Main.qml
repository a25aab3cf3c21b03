import QtQuick
import QtQuick.Controls

// The one window of the application: default 1440 × 920, never smaller than 1100 × 760.
ApplicationWindow {
    id: window
    width: 1440
    height: 920
    minimumWidth: 1100
    minimumHeight: 760
    visible: true
    title: "Quillmere"

    // The main view; its frame, sidebar and screens arrive with the application shell.
    Item {
        id: mainView
        objectName: "mainView"
        anchors.fill: parent
    }
}
