import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The job editor in a window lower than the sheet: the form scrolls between the header and the
// footer, whose button stays in view.
Rectangle {
    implicitWidth: 720
    implicitHeight: 520
    color: UI.bg2

    Component.onCompleted: CronJobsStates.openOneShotEdit(InstallerViewModel)

    CronJobCreatorSheet {
        anchors.centerIn: parent
        width: 680
        height: 480
    }
}
