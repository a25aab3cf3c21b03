import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice
import Quillmere.Chat
import Quillmere.Goals
import Quillmere.RoutedChat
import Quillmere.CommandCenter

// The window's content: on the first-run guide the top bar above the guide; on every other screen
// the sidebar (while shown) beside the top bar and the current screen. The window's first frame
// needs only what this file itself uses: the panels, the screen and the guide are built from their
// files after it, so that it waits neither for their compiling nor for the controls library they
// load.
Item {
    id: mainView

    readonly property int screen: InstallerViewModel.core.screen
    property bool sidebarVisible: true
    property string appearance: "dark"
    readonly property bool onboarding: screen === Navigation.Onboarding
    // The help screen's tab, by its raw value; it survives screen changes and is never stored.
    property string helpTab: "Step by step"
    // Whether the window's contents are built: its first frame shows only its frame (the
    // background and the empty panels of the sidebar and the top bar), and the panels' contents,
    // the screen and the guide follow in the next.
    property bool contentWanted: true
    // The goal screen's model, one for the life of the window.
    readonly property GoalCenterModel goalCenter: GoalCenterModel {}
    // What the chat's views hand to goal runs, over the goal model above.
    readonly property GoalChatLink goalChatLink: GoalChatLink {
        state: InstallerViewModel.goals
        goal: mainView.goalCenter
    }
    // The routed conversation, made at the first visit of its screen and kept for the window.
    readonly property RoutedChatHolder routedChat: RoutedChatHolder {}
    // The command centre, made at the first visit of the Control Center and kept for the window, with
    // the log of this run and a gateway start still under way.
    readonly property CommandCenterHolder commandCenter: CommandCenterHolder {}

    // After a recovery sheet has closed: the help screen's health commands, with a quick repair
    // running there.
    function showHealthCommands() {
        InstallerViewModel.core.screen = Navigation.HealthCenter
        helpTab = "Health commands"
        InstallerViewModel.home.runQuickRepair()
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
        state: InstallerViewModel.chat
    }

    // Every 20 seconds the state object decides whether the board's jobs need a silent refresh.
    Timer {
        objectName: "mainViewTick"
        interval: 20000
        repeat: true
        running: true
        onTriggered: InstallerViewModel.board.mainViewTick()
    }

    Connections {
        target: InstallerViewModel.core
        function onReturnToHome() { InstallerViewModel.core.screen = Navigation.Home }
        function onOpenModelsCenter() { InstallerViewModel.core.screen = Navigation.Models }
    }

    // A panel's empty card: what the first frame shows of the sidebar and the top bar.
    component PanelCard: Rectangle {
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft
    }

    // Onboarding layout: the top bar above the guide; built (and compiled) only while it shows.
    Loader {
        objectName: "onboardingLayout"
        active: mainView.onboarding && mainView.contentWanted
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quillmere/Shell/OnboardingLayout.qml", { view: mainView })
    }

    // Standard layout.
    RowLayout {
        id: standardLayout

        objectName: "standardLayout"
        visible: !mainView.onboarding
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        // The sidebar's slot carries the gap after the panel, so that both close together.
        spacing: 0

        // The sidebar's slot. The toggle's 0.18 s ease-in-out slides the panel in from the window's
        // leading edge (or out past it) while it fades, and the slot and its gap open or close with
        // it, so that the main column narrows or widens in step. The panel is built while any of it
        // shows, and let go once it has left.
        Item {
            id: sidebarSlot

            objectName: "sidebarSlot"
            // 1 when the panel is in place, 0 when it has left.
            property real reveal: mainView.sidebarVisible ? 1 : 0
            readonly property int panelWidth: 240
            readonly property int gap: 16
            readonly property NumberAnimation animation: slide

            visible: sidebar.active
            Layout.preferredWidth: (panelWidth + gap) * reveal
            Layout.fillHeight: true

            Behavior on reveal {
                NumberAnimation {
                    id: slide
                    duration: 180
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }

            Loader {
                id: sidebar

                objectName: "sidebar"
                active: !mainView.onboarding && sidebarSlot.reveal > 0
                visible: active
                // Fully out, it stands just past the window's leading edge (the row's margin).
                x: -(sidebarSlot.panelWidth + standardLayout.anchors.leftMargin) * (1 - sidebarSlot.reveal)
                width: sidebarSlot.panelWidth
                height: parent.height
                opacity: sidebarSlot.reveal
                // While it fades, the panel fades as one picture rather than part by part.
                layer.enabled: sidebarSlot.reveal < 1
                source: mainView.contentWanted ? "qrc:/qt/qml/Quillmere/Shell/SidebarPanel.qml" : ""

                PanelCard {
                    anchors.fill: parent
                    visible: !sidebar.item
                    radius: 14
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            Loader {
                id: topBar

                objectName: "topBar"
                Layout.fillWidth: true
                // Until it is built, the bar's height without its status line.
                Layout.preferredHeight: item ? item.implicitHeight : 54
                source: mainView.contentWanted ? "qrc:/qt/qml/Quillmere/Shell/TopBar.qml" : ""

                PanelCard {
                    anchors.fill: parent
                    visible: !topBar.item
                    radius: 12
                }
                Binding {
                    target: topBar.item
                    property: "appearance"
                    value: mainView.appearance
                    restoreMode: Binding.RestoreNone
                }
                Binding {
                    target: topBar.item
                    property: "sidebarVisible"
                    value: mainView.sidebarVisible
                    restoreMode: Binding.RestoreNone
                }
                Connections {
                    target: topBar.item
                    function onAppearanceChosen(value) { mainView.appearance = value }
                    function onSidebarToggled() { mainView.sidebarVisible = !mainView.sidebarVisible }
                }
            }
            // What there is to say of the stored records, built only while there is something.
            Loader {
                objectName: "recordsNotice"
                Layout.fillWidth: true
                active: InstallerViewModel.recordsNotice.length > 0 && mainView.contentWanted
                visible: active
                source: "qrc:/qt/qml/Quillmere/Shell/RecordsNoticeBar.qml"
            }
            // Each screen's file is compiled and built when it is shown.
            Loader {
                id: screenArea

                objectName: "screenArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: !mainView.onboarding && mainView.contentWanted

                readonly property int shownScreen: mainView.screen
                // The help screen's tab follows the main view's while it is shown.
                property bool showsHelp: false

                function show() {
                    showsHelp = false
                    const screen = mainView.screen
                    const installFile = mainView.installScreenFiles[screen]
                    if (installFile !== undefined) {
                        setSource("qrc:/qt/qml/Quillmere/Shell/InstallScroll.qml",
                                  { file: installFile, centred: screen === Navigation.Install })
                        return
                    }
                    const file = mainView.screenFiles[screen]
                    if (file === undefined) {
                        setSource("qrc:/qt/qml/Quillmere/Shell/PlaceholderScreen.qml", { screen: screen })
                        return
                    }
                    setSource(file, {
                        [Navigation.HealthCenter]: { helpTab: mainView.helpTab },
                        [Navigation.CommandCenter]: { appViewModel: InstallerViewModel,
                                                              commandCenter: mainView.commandCenter },
                        [Navigation.Chat]: { goalLink: mainView.goalChatLink },
                        [Navigation.Goals]: { goal: mainView.goalCenter },
                        [Navigation.RoutedChat]: { model: mainView.routedChat.chat }
                    }[screen] ?? {})
                    showsHelp = screen === Navigation.HealthCenter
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
        }
    }

    // Each screen by its file; the guided install's screens scroll in an InstallScroll, where the
    // install progress stands centred.
    readonly property var screenFiles: ({
        [Navigation.Home]: "qrc:/qt/qml/Quillmere/Home/HomeScreen.qml",
        [Navigation.ControlCenter]: "qrc:/qt/qml/Quillmere/Home/ControlCenterScreen.qml",
        [Navigation.HealthCenter]: "qrc:/qt/qml/Quillmere/Home/HelpScreen.qml",
        [Navigation.Models]: "qrc:/qt/qml/Quillmere/ModelChoice/ModelsCenter.qml",
        [Navigation.UsageCenter]: "qrc:/qt/qml/Quillmere/Home/UsageCenter.qml",
        [Navigation.CommandCenter]: "qrc:/qt/qml/Quillmere/CommandCenter/AdvancedCommandCenterView.qml",
        [Navigation.Chat]: "qrc:/qt/qml/Quillmere/Chat/OpenClawChat.qml",
        [Navigation.Agents]: "qrc:/qt/qml/Quillmere/Agents/AgentsCenter.qml",
        [Navigation.Skills]: "qrc:/qt/qml/Quillmere/Agents/SkillsCenter.qml",
        [Navigation.ChannelSetup]: "qrc:/qt/qml/Quillmere/Channels/ChannelsCenter.qml",
        [Navigation.CronJobs]: "qrc:/qt/qml/Quillmere/Automation/CronJobsCenter.qml",
        [Navigation.Goals]: "qrc:/qt/qml/Quillmere/Goals/GoalCenterView.qml",
        [Navigation.RoutedChat]: "qrc:/qt/qml/Quillmere/RoutedChat/RoutedChatView.qml",
        [Navigation.Developer]: "qrc:/qt/qml/Quillmere/Developer/DeveloperCenter.qml",
        [Navigation.Kanban]: "qrc:/qt/qml/Quillmere/Board/KanbanCenter.qml",
        [Navigation.Updates]: "qrc:/qt/qml/Quillmere/Updates/UpdatesView.qml"
    })
    readonly property var installScreenFiles: ({
        [Navigation.Options]: "qrc:/qt/qml/Quillmere/Install/InstallOptionsScreen.qml",
        [Navigation.Install]: "qrc:/qt/qml/Quillmere/Install/InstallProgressScreen.qml",
        [Navigation.Ready]: "qrc:/qt/qml/Quillmere/Install/ReadyScreen.qml",
        [Navigation.UninstallCenter]: "qrc:/qt/qml/Quillmere/Install/UninstallCenter.qml"
    })

    // The sheets and alerts: the window builds them once its first screen is on screen, without
    // holding up the frames after it; a window that runs no start-up (the view checks) builds them
    // at once.
    property bool sheetsWanted: true
    property bool sheetsAsynchronous: false
    Loader {
        id: windowSheets

        objectName: "windowSheets"
        anchors.fill: parent
        active: mainView.sheetsWanted
        asynchronous: mainView.sheetsAsynchronous
        source: "qrc:/qt/qml/Quillmere/Shell/WindowSheets.qml"
    }
    Connections {
        target: windowSheets.item
        function onHealthCommandsWanted() { mainView.showHealthCommands() }
    }
}
