import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The Cron Jobs screen while the inventory loads again, under an activity log of a hundred lines.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1100
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.showRecordedJobs(InstallerViewModel)
        CronJobsStates.showLongActivityLog(InstallerViewModel)
        InstallerViewModel.cron.cronJobsIsLoading = true
    }

    CronJobsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
