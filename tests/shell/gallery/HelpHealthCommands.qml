import QtQuick
import Quillmere.Shell
import Quillmere.Home
import Quillmere.ViewTest

// Help on the health commands with a blocked snapshot, a long diagnostics log and a recovery status
// too long for its line.
Rectangle {
    implicitWidth: 1240
    implicitHeight: 1000
    color: UI.bg2

    Component.onCompleted: {
        HomeStates.showBlocked(InstallerViewModel)
        InstallerViewModel.recovery.recoveryStatus = "Latest: Before quick repair · 12/12/26, 9:41 PM — a status long enough to need cutting at its end with an ellipsis"
        let log = "Running health check...\nGateway: Offline\nVerify: [FAIL] Gateway status: stopped (service not installed; run openclaw gateway install)\nCPU: 12.3% | RAM: 10.0/16.0 GB | Swap: 0.50/2.00 GB\nRuntime: Blocked\nBLOCKED: Gateway is not running - Start the gateway from Help.\nBLOCKED: No OpenRouter key - Add a key on the Models screen.\nWARNING: LM Studio is not running - Local models are unavailable.\n"
        for (let round = 1; round <= 6; ++round)
            log += "\nRunning quick repair...\nRepair: [FAIL] Gateway recovery stopped: the gateway did not answer within 20 s (attempt " + round + ")\n"
        InstallerViewModel.core.healthLogs = log
    }

    HelpScreen {
        anchors.fill: parent
        anchors.margins: 20
        refreshOnShow: false
        helpTab: "Health commands"
    }
}
