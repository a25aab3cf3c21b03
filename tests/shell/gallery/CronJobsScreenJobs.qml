import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The Cron Jobs screen with the jobs a real gateway listed, a paused job whose agent is missing, a
// run in flight, runs ok and failed, a failed latest run and the activity log.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 1100
    color: UI.bg2

    Component.onCompleted: CronJobsStates.showRecordedJobs(InstallerViewModel)

    CronJobsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
