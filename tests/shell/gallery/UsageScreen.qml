import QtQuick
import Quillmere.Shell
import Quillmere.Home

// The Usage screen after its first estimate with the initial model.
Rectangle {
    implicitWidth: 1000
    implicitHeight: 760
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.selectedOpenRouterModel = "openrouter/openai/gpt-5.4-mini"
        InstallerViewModel.home.estimatedMonthlyTokensM = 2.0
    }

    UsageCenter {
        anchors.fill: parent
        anchors.margins: 20
    }
}
