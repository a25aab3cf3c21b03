import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// The one window of the application: default 1440 × 920, never smaller than 1100 × 760.
ApplicationWindow {
    id: window

    // The colour scheme, "dark" (the default) or "light", kept across launches. The top bar's
    // appearance switch writes it; the palette, and with it every view, follows it.
    property alias appearance: appearancePreference.value
    // Whether showing the window runs the start-up sequence; view checks turn it off so that no
    // probe reaches the machine.
    property bool runsStartup: true

    width: 1440
    height: 920
    minimumWidth: 1100
    minimumHeight: 760
    visible: true
    title: "Quillmere"
    color: UI.bg

    AppearancePreference {
        id: appearancePreference
    }

    Binding {
        target: UI
        property: "appearance"
        value: window.appearance
    }

    MainView {
        id: mainView
        objectName: "mainView"
        anchors.fill: parent
        appearance: window.appearance
        onAppearanceChanged: window.appearance = appearance
    }

    // Asked before a recovery point is put back; the answer goes to the state object.
    Popup {
        objectName: "restoreConfirmation"
        readonly property bool wanted: InstallerViewModel.recoveryRestoreConfirmation.isPresented
        onWantedChanged: wanted ? open() : close()
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: Overlay.overlay
        padding: 0
        background: null
        contentItem: RestoreConfirmationCard {
            message: InstallerViewModel.recoveryRestoreConfirmation.message
            informativeText: InstallerViewModel.recoveryRestoreConfirmation.informativeText
            confirmButton: InstallerViewModel.recoveryRestoreConfirmation.confirmButton
            cancelButton: InstallerViewModel.recoveryRestoreConfirmation.cancelButton
            onAnswered: confirmed => InstallerViewModel.answerRecoveryRestore(confirmed)
        }
    }

    // The start-up sequence begins once the window exists, on the next turn of the event loop, so
    // that whoever loaded the window can follow the sequence from its first step.
    Component.onCompleted: {
        if (runsStartup)
            Qt.callLater(() => InstallerViewModel.bootstrap())
    }
}
