import QtQuick
import Quillmere.Shell

// The one window of the application: default 1440 × 920, never smaller than 1100 × 760. A plain
// window: its first frame then needs nothing of the controls library, which the panels and screens
// load after it.
AppWindow {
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
    // The tool tips open over the window in its palette, not in the style's light one.
    palette.toolTipBase: UI.card
    palette.toolTipText: UI.text

    AppearancePreference {
        id: appearancePreference
    }

    // The desktop's quit key, Ctrl+Q, quits as closing the window does (named outright: a desktop
    // without a platform theme binds no standard quit key). macOS has it already, as Command-Q in
    // the application menu the system gives every application.
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        enabled: Qt.platform.os !== "osx" && Qt.platform.os !== "macos"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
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
        contentWanted: !window.runsStartup || firstFrame.shown
        sheetsWanted: !window.runsStartup || screenFrame.shown
        sheetsAsynchronous: window.runsStartup
    }

    // The window shows as soon as it can: its first frame shows its frame (the background and
    // the panels' empty cards), the panels' contents and the screen the state object chose are
    // built next, and the start-up sequence, whose probes start a shell, load the TLS library and
    // fill the workers, begins once a frame has shown that screen.
    FirstFrameWatch {
        id: firstFrame

        onShownChanged: {
            screenFrame.window = window
            InstallerViewModel.releaseStoredRecords()
        }
    }
    FirstFrameWatch {
        id: screenFrame

        onShownChanged: InstallerViewModel.bootstrap()
    }
    Component.onCompleted: {
        if (runsStartup) {
            InstallerViewModel.holdStoredRecordsUntilShown()
            firstFrame.window = window
        }
    }
}
