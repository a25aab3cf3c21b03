import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The Cron Jobs screen before anything was loaded: no job, agent, channel, run or receipt.
Rectangle {
    implicitWidth: 1180
    implicitHeight: 800
    color: UI.bg2

    Component.onCompleted: CronJobsStates.showNothing(InstallerViewModel)

    CronJobsCenter {
        anchors.fill: parent
        anchors.margins: 20
        loadsWhenShown: false
    }
}
