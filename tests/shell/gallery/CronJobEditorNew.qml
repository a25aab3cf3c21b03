import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// A new job as New Job opens it: the default agent with its badges and model, an interval and its presets, delivery to the last used channel.
Rectangle {
    implicitWidth: 720
    implicitHeight: 725
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.openNewJobForm(InstallerViewModel)
    }

    CronJobCreatorSheet {
        anchors.centerIn: parent
        width: 680
        height: implicitHeight
    }
}
