import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// Start-up found neither a supported Node nor Homebrew: on macOS it offers to install Homebrew,
// elsewhere it says Homebrew is not available and offers only the way on.
Rectangle {
    id: dialog

    property InstallScreensModel screen: InstallScreensModel {}

    signal closed()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 44
    radius: 14
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: parent.width - 44
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: "Homebrew Required"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "homebrewMessage"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.screen.homebrewPromptText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            SheetActionButton {
                objectName: "installHomebrew"
                visible: dialog.screen.homebrewInstallOffered
                text: "Install Homebrew"
                primary: true
                onClicked: InstallerViewModel.installHomebrewWithUserConsent()
            }
            SheetActionButton {
                objectName: "closeHomebrewPrompt"
                text: dialog.screen.homebrewInstallOffered ? "Cancel" : "Continue"
                primary: !dialog.screen.homebrewInstallOffered
                onClicked: dialog.closed()
            }
        }
    }
}
