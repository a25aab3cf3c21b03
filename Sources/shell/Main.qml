import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// The one window of the application: default 1440 × 920, never smaller than 1100 × 760.
ApplicationWindow {
    id: window

    // The colour scheme, "dark" (the default) or "light", kept across launches. The top bar's
    // appearance switch writes it; the palette, and with it every view, follows it.
    property alias appearance: appearancePreference.value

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

    // The main view; its frame, sidebar and screens arrive with the application shell.
    Item {
        id: mainView
        objectName: "mainView"
        anchors.fill: parent
    }
}
