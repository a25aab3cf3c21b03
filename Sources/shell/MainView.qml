import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter
import Quillmere.Chat
import Quillmere.Install
import Quillmere.Home
import Quillmere.Agents
import Quillmere.Channels
import Quillmere.Automation
import Quillmere.Goals
import Quillmere.RoutedChat
import Quillmere.Developer
import Quillmere.Board
import Quillmere.Updates

// The window's content: on the first-run guide the top bar above the guide; on every other screen
// the sidebar (while shown) beside the top bar and the current screen.
Item {
    id: mainView

    readonly property int screen: InstallerViewModel.screen
    property bool sidebarVisible: true
    property string appearance: "dark"
    readonly property bool onboarding: screen === InstallerViewModel.Onboarding
    // The help screen's tab, by its raw value; it survives screen changes and is never stored.
    property string helpTab: "Step by step"
    // The goal screen's model, one for the life of the window.
    readonly property GoalCenterModel goalCenter: GoalCenterModel {}
    // The routed conversation, made at the first visit of its screen and kept for the window.
    readonly property RoutedChatHolder routedChat: RoutedChatHolder {}

    // After a recovery sheet has closed: the help screen's health commands, with a quick repair
    // running there.
    function showHealthCommands() {
        InstallerViewModel.screen = InstallerViewModel.HealthCenter
        helpTab = "Health commands"
        InstallerViewModel.runQuickRepair()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: UI.bg }
            GradientStop { position: 1; color: UI.bg2 }
        }
    }

    // Ctrl-V with an image on the clipboard attaches it on the chat and developer screens.
    ChatPasteKeyMonitor {
        state: InstallerViewModel
    }

    // Every 20 seconds the state object decides whether the board's jobs need a silent refresh.
    Timer {
        objectName: "mainViewTick"
        interval: 20000
        repeat: true
        running: true
        onTriggered: InstallerViewModel.mainViewTick()
    }

    Connections {
        target: InstallerViewModel
        function onReturnToHome() { InstallerViewModel.screen = InstallerViewModel.Home }
        function onOpenModelsCenter() { InstallerViewModel.screen = InstallerViewModel.Models }
    }

    // Onboarding layout: centred, at most 1120 wide.
    ColumnLayout {
        objectName: "onboardingLayout"
        visible: mainView.onboarding
        anchors.fill: parent
        anchors.leftMargin: Math.max(28, (parent.width - 1120) / 2)
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        spacing: 16

        TopBar {
            Layout.fillWidth: true
            appearance: mainView.appearance
            sidebarVisible: mainView.sidebarVisible
            onAppearanceChosen: value => mainView.appearance = value
            onSidebarToggled: mainView.sidebarVisible = !mainView.sidebarVisible
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            contentWidth: availableWidth
            Loader {
                width: parent.width
                active: mainView.onboarding
                sourceComponent: OnboardingScreen {}
            }
        }
    }

    // Standard layout.
    RowLayout {
        objectName: "standardLayout"
        visible: !mainView.onboarding
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        Loader {
            objectName: "sidebar"
            active: !mainView.onboarding && mainView.sidebarVisible
            visible: active
            Layout.preferredWidth: 240
            Layout.fillHeight: true
            sourceComponent: SidebarPanel {}
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            TopBar {
                Layout.fillWidth: true
                appearance: mainView.appearance
                sidebarVisible: mainView.sidebarVisible
                onAppearanceChosen: value => mainView.appearance = value
                onSidebarToggled: mainView.sidebarVisible = !mainView.sidebarVisible
            }
            // Home is built with the window; every other screen's file is compiled and built when
            // it is shown, so that the first frame waits for the first screen alone.
            Loader {
                id: screenArea

                objectName: "screenArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: !mainView.onboarding

                readonly property int shownScreen: mainView.screen
                // The help screen's tab follows the main view's while it is shown.
                property bool showsHelp: false

                function show() {
                    showsHelp = false
                    const screen = mainView.screen
                    if (screen === InstallerViewModel.Home) {
                        sourceComponent = homeScreen
                        return
                    }
                    const installFile = mainView.installScreenFiles[screen]
                    if (installFile !== undefined) {
                        setSource("qrc:/qt/qml/Quillmere/Shell/InstallScroll.qml", { file: installFile })
                        return
                    }
                    const file = mainView.screenFiles[screen]
                    if (file === undefined) {
                        setSource("qrc:/qt/qml/Quillmere/Shell/PlaceholderScreen.qml", { screen: screen })
                        return
                    }
                    setSource(file, {
                        [InstallerViewModel.HealthCenter]: { helpTab: mainView.helpTab },
                        [InstallerViewModel.CommandCenter]: { appViewModel: InstallerViewModel },
                        [InstallerViewModel.Chat]: { goalCenter: mainView.goalCenter },
                        [InstallerViewModel.Goals]: { state: InstallerViewModel, goal: mainView.goalCenter },
                        [InstallerViewModel.RoutedChat]: { model: mainView.routedChat.chat }
                    }[screen] ?? {})
                    showsHelp = screen === InstallerViewModel.HealthCenter
                }

                onShownScreenChanged: show()
                Component.onCompleted: show()

                Binding {
                    target: screenArea.item
                    property: "helpTab"
                    value: mainView.helpTab
                    when: screenArea.showsHelp
                    restoreMode: Binding.RestoreNone
                }
                Connections {
                    target: screenArea.showsHelp ? screenArea.item : null
                    function onTabChosen(raw) { mainView.helpTab = raw }
                }
            }
            Component {
                id: homeScreen
                HomeScreen {}
            }
        }
    }

    // Each screen but Home by its file; the guided install's screens scroll in an InstallScroll.
    readonly property var screenFiles: ({
        [InstallerViewModel.ControlCenter]: "qrc:/qt/qml/Quillmere/Home/ControlCenterScreen.qml",
        [InstallerViewModel.HealthCenter]: "qrc:/qt/qml/Quillmere/Home/HelpScreen.qml",
        [InstallerViewModel.Models]: "qrc:/qt/qml/Quillmere/Shell/ModelsCenter.qml",
        [InstallerViewModel.UsageCenter]: "qrc:/qt/qml/Quillmere/Shell/UsageCenter.qml",
        [InstallerViewModel.CommandCenter]: "qrc:/qt/qml/Quillmere/CommandCenter/AdvancedCommandCenterView.qml",
        [InstallerViewModel.Chat]: "qrc:/qt/qml/Quillmere/Chat/OpenClawChat.qml",
        [InstallerViewModel.Agents]: "qrc:/qt/qml/Quillmere/Agents/AgentsCenter.qml",
        [InstallerViewModel.Skills]: "qrc:/qt/qml/Quillmere/Agents/SkillsCenter.qml",
        [InstallerViewModel.ChannelSetup]: "qrc:/qt/qml/Quillmere/Channels/ChannelsCenter.qml",
        [InstallerViewModel.CronJobs]: "qrc:/qt/qml/Quillmere/Automation/CronJobsCenter.qml",
        [InstallerViewModel.Goals]: "qrc:/qt/qml/Quillmere/Goals/GoalCenterView.qml",
        [InstallerViewModel.RoutedChat]: "qrc:/qt/qml/Quillmere/RoutedChat/RoutedChatView.qml",
        [InstallerViewModel.Developer]: "qrc:/qt/qml/Quillmere/Developer/DeveloperCenter.qml",
        [InstallerViewModel.Kanban]: "qrc:/qt/qml/Quillmere/Board/KanbanCenter.qml",
        [InstallerViewModel.Updates]: "qrc:/qt/qml/Quillmere/Updates/UpdatesView.qml"
    })
    readonly property var installScreenFiles: ({
        [InstallerViewModel.Options]: "qrc:/qt/qml/Quillmere/Install/InstallOptionsScreen.qml",
        [InstallerViewModel.Install]: "qrc:/qt/qml/Quillmere/Install/InstallProgressScreen.qml",
        [InstallerViewModel.Ready]: "qrc:/qt/qml/Quillmere/Install/ReadyScreen.qml",
        [InstallerViewModel.UninstallCenter]: "qrc:/qt/qml/Quillmere/Install/UninstallCenter.qml"
    })

    // A sheet over the window, built when it first opens rather than with the window: most starts
    // never show most sheets. Its content is the loaded sheet (contentItem.item): `sheet`, or the
    // file `sheetFile` with `sheetProperties`, which is not even compiled before it first opens.
    component SheetPopup: Popup {
        id: sheetPopup

        property Component sheet
        property url sheetFile
        property var sheetProperties: ({})
        property bool shownOnce: false

        onAboutToShow: shownOnce = true
        contentItem: Loader {
            active: sheetPopup.shownOnce
            sourceComponent: sheetPopup.sheet
            Component.onCompleted: {
                if (sheetPopup.sheetFile.toString() !== "")
                    setSource(sheetPopup.sheetFile, sheetPopup.sheetProperties)
            }
        }
    }

    // The 520-point sheet host: the OpenAI sign-in assistant while its flag is set.
    SheetPopup {
        objectName: "oauthSetupAssistant"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.showOAuthSetupAssistant
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showOAuthSetupAssistant = false
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: 520
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/Shell/OAuthSetupAssistantSheet.qml"
        sheetProperties: ({ objectName: "oauthSetupAssistantSheet" })
    }

    // "Homebrew Required": start-up found neither a supported Node nor Homebrew.
    SheetPopup {
        objectName: "homebrewPrompt"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.showHomebrewPrompt
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showHomebrewPrompt = false
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        background: null
        sheet: Component {
            HomebrewRequiredDialog {
                objectName: "homebrewRequired"
                onClosed: InstallerViewModel.showHomebrewPrompt = false
            }
        }
    }

    // "Delete this agent?" while its flag is set; either button, or Escape, clears the flag.
    SheetPopup {
        objectName: "agentDeleteConfirmation"
        readonly property bool wanted: InstallerViewModel.showAgentDeleteConfirmation
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showAgentDeleteConfirmation = false
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        background: null
        sheetFile: "qrc:/qt/qml/Quillmere/Agents/AgentDeleteAlert.qml"
        sheetProperties: ({ objectName: "agentDeleteAlert" })
    }

    // "Remove Developer project?" while a project is held for removal; any closing clears it.
    SheetPopup {
        objectName: "developerProjectRemoval"
        readonly property bool wanted: InstallerViewModel.developerProjectDeleteCandidateID !== ""
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted && contentItem.item) contentItem.item.workspace.closeRemoveAlert()
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        background: null
        sheetFile: "qrc:/qt/qml/Quillmere/Developer/DeveloperRemoveAlert.qml"
        sheetProperties: ({ objectName: "developerRemoveAlert" })
    }

    // "Delete cron job" while a job is held for deletion; Escape cancels like the sheet's Cancel.
    SheetPopup {
        id: cronDeletion

        objectName: "cronJobDeletion"
        readonly property CronDeleteSheetModel deletion: CronDeleteSheetModel {
            state: InstallerViewModel
        }
        readonly property bool wanted: deletion.hasCandidate
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.cancelCronDelete()
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            CronJobDeleteSheet {
                objectName: "cronJobDeleteSheet"
                model: cronDeletion.deletion
            }
        }
    }

    // The job editor while the job form is shown; Escape cancels like the sheet's Cancel. Never
    // taller than the window: the sheet's form scrolls instead.
    SheetPopup {
        objectName: "cronJobEditor"
        readonly property bool wanted: InstallerViewModel.showCronJobCreator
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted && contentItem.item) contentItem.item.model.cancel()
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: 680
        height: Math.min(contentItem.implicitHeight, parent.height - 40)
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/Automation/CronJobCreatorSheet.qml"
        sheetProperties: ({ objectName: "cronJobCreatorSheet" })
    }

    // The card editor over every screen while its flag is set. It has no dismissal of its own:
    // Escape only hides it, and the next opening refills every field. Never taller than the
    // window: the sheet's form scrolls instead.
    SheetPopup {
        objectName: "kanbanTaskEditor"
        readonly property bool wanted: InstallerViewModel.showKanbanTaskEditor
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showKanbanTaskEditor = false
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: 720
        height: Math.min(contentItem.implicitHeight, parent.height - 40)
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/Board/KanbanTaskEditorSheet.qml"
        sheetProperties: ({ objectName: "kanbanTaskEditorSheet" })
    }

    // The two recovery sheets a maintenance failure opens, each while its flag is set.
    SheetPopup {
        objectName: "storageRecovery"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.showStorageRecovery
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showStorageRecovery = false
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            StorageRecoverySheet {
                model: InstallerViewModel.storageRecoveryModel
                diagnostic: InstallerViewModel.storageRecoveryDiagnostic
                objectName: "storageRecoverySheet"
                onRetry: {
                    InstallerViewModel.showStorageRecovery = false
                    mainView.showHealthCommands()
                }
                onDismiss: InstallerViewModel.showStorageRecovery = false
            }
        }
    }
    SheetPopup {
        objectName: "pluginRecovery"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.showPluginRecovery
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.showPluginRecovery = false
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            PluginRecoverySheet {
                model: InstallerViewModel.pluginRecoveryModel
                diagnostic: InstallerViewModel.pluginRecoveryDiagnostic
                objectName: "pluginRecoverySheet"
                onFinish: {
                    InstallerViewModel.showPluginRecovery = false
                    mainView.showHealthCommands()
                }
                onDismiss: InstallerViewModel.showPluginRecovery = false
            }
        }
    }
}
