import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// A one-shot job being edited: its date, zone and run-once line, a chosen Telegram chat among two known ones, a running save and a failure.
Rectangle {
    implicitWidth: 720
    implicitHeight: 960
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.openOneShotEdit(InstallerViewModel)
        InstallerViewModel.cron.cronCreateIsRunning = true
        InstallerViewModel.cron.cronCreateError = "OpenClaw Cron command timed out after 45s. Its remote state is unknown; no retry was started. Check Cron Jobs before any manual retry."
    }

    CronJobCreatorSheet {
        anchors.centerIn: parent
        width: 680
        height: implicitHeight
    }
}
