import QtQuick
import Quillmere.Shell

// The window's frame at its default size, pinned to one screen, for review.
MainView {
    implicitWidth: 1440
    implicitHeight: 920
    screen: InstallerViewModel.Onboarding
    sidebarVisible: true
    appearance: UI.appearance
}
