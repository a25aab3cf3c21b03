import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// The delete sheet after a failed delete: the job, the word still typed and the failure in red.
Rectangle {
    implicitWidth: 600
    implicitHeight: 560
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.showRecordedJobs(InstallerViewModel)
        CronJobsStates.holdForDeletion(InstallerViewModel)
        InstallerViewModel.cron.cronDeleteConfirmText = "DELETE"
        InstallerViewModel.cron.cronDeleteError = "Failed to delete cron job: gateway closed the connection"
    }

    CronJobDeleteSheet {
        anchors.centerIn: parent
    }
}
