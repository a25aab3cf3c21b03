import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The first-run guide. Its step cards come with the guided install; for now it says what it will
// hold and offers the way past it.
ColumnLayout {
    spacing: 16

    PlaceholderScreen {
        Layout.fillWidth: true
        screen: InstallerViewModel.Onboarding
    }
    CTAButton {
        objectName: "skipToDashboard"
        text: "Skip to Dashboard"
        onClicked: InstallerViewModel.completeOnboarding(InstallerViewModel.Home)
    }
    Text {
        text: "You can reopen this guide anytime from Help."
        color: UI.muted
        font.pixelSize: 12
    }
}
