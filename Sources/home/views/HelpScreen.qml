import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The Help screen: a header with "Run check" and "Setup guide", the setup status beside four
// topic cards, the tab picker and the selected tab. The tab is the window's (`helpTab`, a raw
// value), so that it survives leaving Help; a pick is announced through `tabChosen`.
Rectangle {
    id: page

    property string helpTab: "Step by step"
    // Set false where the refreshes must not start (the gallery's fixed states).
    property bool refreshOnShow: true
    readonly property HelpScreenModel help: HelpScreenModel { state: InstallerViewModel.home }
    readonly property int tabIndex: help.tabIndex(helpTab)

    signal tabChosen(string raw)

    implicitWidth: 1000
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: {
        if (!refreshOnShow)
            return
        InstallerViewModel.core.refreshRuntimeSnapshot()
        InstallerViewModel.core.recovery.refreshRecoveryPoints()
    }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
    }

    ColumnLayout {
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
                    text: "HELP"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Step by step setup, FAQ, and recovery tools."
                    color: UI.muted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                spacing: 10
                HelpHeaderButton {
                    objectName: "runCheckButton"
                    text: "Run check"
                    onClicked: {
                        InstallerViewModel.core.refreshRuntimeSnapshot()
                        InstallerViewModel.home.runHealthCheck()
                    }
                }
                HelpHeaderButton {
                    objectName: "setupGuideButton"
                    text: "Setup guide"
                    primary: true
                    onClicked: InstallerViewModel.reopenOnboarding()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            HelpStatusPanel {
                objectName: "helpStatusPanel"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 310
                Layout.minimumWidth: 310
                help: page.help
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: "What do you need help with?"
                    color: UI.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 8
                    HelpActionCard {
                        objectName: "installTopic"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Install or update"
                        detail: "Open guided install, updates, and recovery."
                        symbol: "arrow.down.app.fill"
                        tint: UI.accent
                        onClicked: InstallerViewModel.core.screen = Navigation.Install
                    }
                    HelpActionCard {
                        objectName: "modelsTopic"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Model replies"
                        detail: "Fix local/cloud/OAuth model issues."
                        symbol: "cpu.fill"
                        tint: UI.purple
                        onClicked: InstallerViewModel.core.screen = Navigation.Models
                    }
                    HelpActionCard {
                        objectName: "channelsTopic"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Channels"
                        detail: "Repair Telegram, Discord, Slack, WhatsApp and more."
                        symbol: "bubble.left.and.bubble.right.fill"
                        tint: UI.blue
                        onClicked: InstallerViewModel.core.screen = Navigation.ChannelSetup
                    }
                    HelpActionCard {
                        objectName: "automationsTopic"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Automations"
                        detail: "Check agents, cron jobs, and Kanban tasks."
                        symbol: "calendar.badge.clock"
                        tint: UI.green
                        onClicked: InstallerViewModel.core.screen = Navigation.CronJobs
                    }
                }
            }
        }

        // The picker's label stands before its segments.
        RowLayout {
            spacing: 8
            Text {
                objectName: "helpTabPickerLabel"
                text: tabPicker.label
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 13
            }
            SegmentedPicker {
                id: tabPicker
                objectName: "helpTabPicker"
                label: "Help section"
                model: page.help.tabs
                currentIndex: page.tabIndex
                onActivated: index => page.tabChosen(page.help.tabs[index])
            }
        }

        StackLayout {
            objectName: "helpTabContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: page.tabIndex
            ScrollView {
                id: guideScroll
                objectName: "guideTab"
                clip: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                contentWidth: availableWidth
                HelpGuide {
                    width: guideScroll.availableWidth
                    help: page.help
                }
            }
            ScrollView {
                id: faqScroll
                objectName: "faqTab"
                clip: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                contentWidth: availableWidth
                HelpFaq { width: faqScroll.availableWidth }
            }
            HelpHealthCommands {
                objectName: "healthCommandsTab"
                help: page.help
            }
        }
    }
}
