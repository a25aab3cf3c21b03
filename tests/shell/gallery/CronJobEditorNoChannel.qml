import QtQuick
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.ViewTest

// Choosing a channel where none is usable, a cron schedule, and an agent not listed while the agents load.
Rectangle {
    implicitWidth: 720
    implicitHeight: 815
    color: UI.bg2

    Component.onCompleted: {
        CronJobsStates.openFormWithoutChannels(InstallerViewModel)
    }

    CronJobCreatorSheet {
        anchors.centerIn: parent
        width: 680
        height: implicitHeight
    }
}
