import QtQuick
import Quillmere.Shell

// The window's frame at its default size on one screen, for review.
MainView {
    implicitWidth: 1440
    implicitHeight: 920
    sidebarVisible: false
    appearance: UI.appearance

    Component.onCompleted: InstallerViewModel.core.screen = Navigation.Models
}
