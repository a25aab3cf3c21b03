import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Help on the FAQ, with one recommendation: an orange panel, "Ready with one recommendation", and
// a long local model id cut in the middle.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1300
    color: UI.bg2

    Component.onCompleted: HomeStates.showAttention(InstallerViewModel, 1)

    HelpScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
        helpTab: "FAQ"
    }
}
