import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// Start-up found neither a supported Node nor Homebrew: on macOS it offers to install Homebrew,
// elsewhere Node for this user alone, and stays open while that install runs to say how it went.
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
            objectName: "homebrewTitle"
            Layout.fillWidth: true
            text: dialog.screen.homebrewPromptTitle
            textFormat: Text.PlainText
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
        Text {
            objectName: "nodeInstallMessage"
            Layout.fillWidth: true
            visible: dialog.screen.nodeInstallOffered && text !== ""
            textFormat: Text.PlainText
            text: InstallerViewModel.install.nodeInstallMessage
            color: InstallerViewModel.install.nodeInstallRunning ? UI.muted
                 : InstallerViewModel.updates.nodeUpToDate ? UI.green : UI.orange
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
                onClicked: InstallerViewModel.install.installHomebrewWithUserConsent()
            }
            SheetActionButton {
                objectName: "installNode"
                visible: dialog.screen.nodeInstallOffered && !InstallerViewModel.updates.nodeUpToDate
                enabled: !InstallerViewModel.install.nodeInstallRunning
                text: InstallerViewModel.install.nodeInstallRunning ? "Installing Node..." : "Install Node"
                primary: true
                onClicked: InstallerViewModel.install.installNodeWithUserConsent()
            }
            SheetActionButton {
                objectName: "closeHomebrewPrompt"
                readonly property bool offersInstall: dialog.screen.homebrewInstallOffered
                    || (dialog.screen.nodeInstallOffered && !InstallerViewModel.updates.nodeUpToDate)
                text: offersInstall ? "Cancel" : "Continue"
                primary: !offersInstall
                onClicked: dialog.closed()
            }
        }
    }
}
