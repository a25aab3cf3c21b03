import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The uninstall centre: which of the six items are present, the switches of the ones to remove,
// what they delete, the typed confirmation and the run's live log.
Item {
    id: centre

    property UninstallConfirmationPrompt prompt: UninstallConfirmationPrompt {
        state: InstallerViewModel.install
    }
    // Each: id, title, detail, dangerous.
    readonly property var selectedItems: {
        // Read the switches so that the list follows them.
        InstallerViewModel.install.uninstallLMStudioSelected; InstallerViewModel.install.uninstallModelsSelected
        InstallerViewModel.install.uninstallOpenClawSelected; InstallerViewModel.install.uninstallNodeSelected
        InstallerViewModel.install.uninstallHomebrewSelected; InstallerViewModel.install.uninstallConfigsSelected
        InstallerViewModel.install.isUninstalling
        return InstallerViewModel.install.selectedUninstallItems()
    }
    readonly property string primaryTitle: {
        selectedItems
        return InstallerViewModel.install.uninstallPrimaryButtonTitle()
    }

    implicitHeight: card.implicitHeight

    // Every time the screen is shown: a fresh selection and inventory.
    Component.onCompleted: {
        InstallerViewModel.install.resetUninstallSelection()
        InstallerViewModel.install.refreshUninstallInventory()
    }

    component PanelText: Text {
        Layout.fillWidth: true
        color: UI.muted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    component PanelHeading: Text {
        color: UI.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: UI.lineSoft
    }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: column.implicitHeight + 36
        radius: 18
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 18
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "screenTitle"
                        text: "UNINSTALL CENTER"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                    }
                    Text {
                        text: "Remove components cleanly, one by one."
                        color: UI.muted
                        font.pixelSize: 13
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Only select what you really want to remove. This can delete your OpenClaw setup, local models, and configuration."
                        color: UI.orange
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                }
                Rectangle {
                    objectName: "statusPill"
                    implicitWidth: pill.implicitWidth + 20
                    implicitHeight: pill.implicitHeight + 12
                    radius: height / 2
                    color: UI.cardSoft
                    RowLayout {
                        id: pill
                        anchors.centerIn: parent
                        spacing: 5
                        Icon {
                            symbol: InstallerViewModel.install.isUninstalling ? "hourglass" : "checkmark.circle.fill"
                            color: InstallerViewModel.install.isUninstalling ? UI.accent : UI.green
                            size: 12
                        }
                        Text {
                            objectName: "statusText"
                            textFormat: Text.PlainText
                            text: InstallerViewModel.install.isUninstalling ? "Running"
                                : InstallerViewModel.install.uninstallInventoryChecking ? "Checking..." : "Ready"
                            color: InstallerViewModel.install.isUninstalling ? UI.accent : UI.green
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.maximumWidth: 520
                    implicitHeight: items.implicitHeight + 24
                    radius: 12
                    color: UI.cardSoft
                    border.width: 1
                    border.color: UI.lineSoft
                    ColumnLayout {
                        id: items
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        UninstallRow {
                            objectName: "uninstall:lm-studio"
                            Layout.fillWidth: true
                            title: "LM Studio app"
                            isOn: InstallerViewModel.install.uninstallLMStudioSelected
                            installed: InstallerViewModel.install.hasLMStudioInstalled
                            removalText: "LM Studio application and LM Studio runtime cache"
                            onToggled: on => InstallerViewModel.install.uninstallLMStudioSelected = on
                        }
                        UninstallRow {
                            objectName: "uninstall:local-models"
                            Layout.fillWidth: true
                            title: "Local LLM models"
                            isOn: InstallerViewModel.install.uninstallModelsSelected
                            installed: InstallerViewModel.install.hasLocalModelsInstalled
                            removalText: "Downloaded model files in ~/.lmstudio/models and ~/.cache/lm-studio/models"
                            dangerous: true
                            onToggled: on => InstallerViewModel.install.uninstallModelsSelected = on
                        }
                        UninstallRow {
                            objectName: "uninstall:openclaw"
                            Layout.fillWidth: true
                            title: "OpenClaw CLI and services"
                            isOn: InstallerViewModel.install.uninstallOpenClawSelected
                            installed: InstallerViewModel.install.hasOpenClawInstalled
                            removalText: "OpenClaw CLI, gateway service files, agents, and OpenClaw cache"
                            dangerous: true
                            onToggled: on => InstallerViewModel.install.uninstallOpenClawSelected = on
                        }
                        UninstallRow {
                            objectName: "uninstall:node"
                            Layout.fillWidth: true
                            title: "Node.js and npm/npx"
                            isOn: InstallerViewModel.install.uninstallNodeSelected
                            installed: InstallerViewModel.install.hasNodeInstalled
                            removalText: "Node.js binaries, npm/npx/corepack links, ~/.npm, ~/.nvm, and ~/.node-gyp"
                            onToggled: on => InstallerViewModel.install.uninstallNodeSelected = on
                        }
                        UninstallRow {
                            objectName: "uninstall:homebrew"
                            // Homebrew exists only on macOS.
                            visible: ThisSystem.isMacOS
                            Layout.fillWidth: true
                            title: "Homebrew"
                            isOn: InstallerViewModel.install.uninstallHomebrewSelected
                            installed: InstallerViewModel.install.hasHomebrewInstalled
                            removalText: "Homebrew itself using the official Homebrew uninstall script"
                            dangerous: true
                            onToggled: on => InstallerViewModel.install.uninstallHomebrewSelected = on
                        }
                        UninstallRow {
                            objectName: "uninstall:configs"
                            Layout.fillWidth: true
                            title: "Configs and cache"
                            isOn: InstallerViewModel.install.uninstallConfigsSelected
                            installed: InstallerViewModel.install.hasConfigCacheInstalled
                            removalText: "~/.openclaw, ~/.openclaw-gateway, ~/.cache/openclaw, ~/.cache/lm-studio, and OpenClaw/nvm shell entries"
                            dangerous: true
                            onToggled: on => InstallerViewModel.install.uninstallConfigsSelected = on
                        }
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    implicitHeight: side.implicitHeight + 24
                    radius: 12
                    color: UI.cardSoft
                    border.width: 1
                    border.color: UI.lineSoft
                    ColumnLayout {
                        id: side
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        PanelHeading { text: "Safety" }
                        PanelText { text: "Open apps may respawn background processes. Close LM Studio and browsers first for a cleaner uninstall." }
                        Divider {}
                        PanelHeading { text: "Selected removal" }
                        PanelText {
                            objectName: "nothingSelected"
                            visible: centre.selectedItems.length === 0
                            text: "Nothing selected."
                        }
                        Rectangle {
                            objectName: "selectedList"
                            visible: centre.selectedItems.length > 0
                            Layout.fillWidth: true
                            implicitHeight: selected.implicitHeight + 20
                            radius: 8
                            color: UI.card
                            border.width: 1
                            border.color: UI.lineSoft
                            ColumnLayout {
                                id: selected
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 7
                                RepeatedRows {
                                    spacing: 7
                                    Repeater {
                                        model: centre.selectedItems
                                        delegate: ColumnLayout {
                                            id: entry
                                            width: parent ? parent.width : 0
                                            required property var modelData
                                            objectName: "selected:" + modelData.id
                                            Layout.fillWidth: true
                                            spacing: 2
                                            RowLayout {
                                                spacing: 6
                                                Text {
                                                    textFormat: Text.PlainText
                                                    text: entry.modelData.title
                                                    color: entry.modelData.dangerous ? UI.red : UI.text
                                                    font.pixelSize: 12
                                                    font.weight: Font.DemiBold
                                                }
                                                DangerBadge {
                                                    objectName: "badge"
                                                    visible: entry.modelData.dangerous
                                                }
                                            }
                                            Text {
                                                Layout.fillWidth: true
                                                textFormat: Text.PlainText
                                                text: entry.modelData.detail
                                                color: UI.muted
                                                font.pixelSize: 11
                                                wrapMode: Text.Wrap
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Divider {}
                        PanelHeading { text: "Actions" }
                        CTAButton {
                            objectName: "uninstallPrimary"
                            text: centre.primaryTitle
                            primary: true
                            enabled: !InstallerViewModel.install.isUninstalling && centre.selectedItems.length > 0
                            onClicked: centre.prompt.confirmAndRun()
                        }
                        CTAButton {
                            objectName: "back"
                            text: "Back"
                            onClicked: InstallerViewModel.core.screen = Navigation.Home
                        }
                    }
                }
            }

            Text {
                text: "Live log"
                color: UI.muted
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Math.max(170, Math.min(260, logText.implicitHeight + 24))
                radius: 10
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                ScrollView {
                    anchors.fill: parent
                    clip: true
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    contentWidth: availableWidth
                    Text {
                        id: logText
                        objectName: "uninstallLog"
                        width: parent.width
                        padding: 12
                        textFormat: Text.PlainText
                        text: InstallerViewModel.install.uninstallLogs.length > 0 ? InstallerViewModel.install.uninstallLogs : "No uninstall action started."
                        color: UI.text
                        font.family: "monospace"
                        font.pixelSize: 12
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }
        }
    }

    AlertPopup {
        objectName: "uninstallConfirmation"
        wanted: centre.prompt.presented
        onDismissed: centre.prompt.cancel()
        anchors.centerIn: Overlay.overlay
        contentItem: UninstallConfirmationDialog {
            prompt: centre.prompt
        }
    }
}
