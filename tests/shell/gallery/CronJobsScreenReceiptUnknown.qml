import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The Cron Jobs screen whose latest run started here is unknown, over the recorded jobs.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1100
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.showRecordedJobs(InstallerViewModel)
        CronJobsStates.showReceipt(InstallerViewModel, "Unknown")
    }

    CronJobsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
