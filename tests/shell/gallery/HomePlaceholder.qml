import QtQuick
import Quillmere.Shell
import Quillmere.Home

// Home before the first refresh and runtime snapshot: checking, nothing loaded, the default
// activity and the performance panel paused.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1500
    color: UI.bg2

    HomeScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
    }
}
