import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// The Skills screen: the counts over every installed skill, the search and readiness filter, the
// setup guide, the installed skills beside the ClawHub results, and the activity of the skill
// actions, in one scrolling column.
Rectangle {
    id: center

    // The screen's reading of the state object; a page may hand in its own.
    property SkillsScreenModel screen: SkillsScreenModel {
        state: InstallerViewModel.skills
    }
    // Whether becoming current loads an empty installed list (the galleries show the screen as it is).
    property bool loadsWhenShown: true

    implicitWidth: 1100
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: if (loadsWhenShown) screen.shown()

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
        anchors.topMargin: 3
        anchors.bottomMargin: -3
    }

    ScrollView {
        id: scroll

        anchors.fill: parent
        anchors.margins: 1
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 36
            x: 18
            y: 18
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 6
                    Text {
                        objectName: "screenTitle"
                        text: "SKILLS"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "skillsSubtitle"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Browse OpenClaw skills, test readiness, and install ClawHub skills without opening " + ThisSystem.terminal + "."
                        color: UI.muted
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
                LoadingStatusPill {
                    objectName: "skillsStatusPill"
                    Layout.alignment: Qt.AlignTop
                    text: InstallerViewModel.skills.skillsStatus
                    loading: InstallerViewModel.skills.skillsIsLoading
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: search.implicitHeight + 18
                    radius: 10
                    color: UI.cardSoft
                    border.width: 1
                    border.color: search.activeFocus ? UI.accent : UI.lineSoft
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Icon {
                            symbol: "magnifyingglass"
                            color: UI.muted
                            size: 13
                        }
                        TextField {
                            id: search

                            objectName: "skillsSearchField"
                            Layout.fillWidth: true
                            padding: 0
                            background: null
                            font.pixelSize: 13
                            color: UI.text
                            placeholderText: "Search installed skills or ClawHub"
                            placeholderTextColor: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.8)
                            selectByMouse: true
                            text: InstallerViewModel.skills.skillsSearchQuery
                            onTextEdited: InstallerViewModel.skills.skillsSearchQuery = text
                            onAccepted: center.screen.submitSearch()
                        }
                    }
                }
                SegmentedPicker {
                    objectName: "readinessFilter"
                    Layout.preferredWidth: 390
                    label: "Readiness"
                    model: center.screen.filters
                    currentIndex: center.screen.filterIndex
                    onActivated: index => center.screen.chooseFilter(index)
                }
                CTAButton {
                    objectName: "refreshSkillsButton"
                    text: "Refresh"
                    enabled: !InstallerViewModel.skills.skillsIsLoading
                    onClicked: InstallerViewModel.skills.refreshSkills()
                }
                CTAButton {
                    objectName: "searchClawHubButton"
                    primary: true
                    text: "Search ClawHub"
                    enabled: center.screen.searchEnabled
                    onClicked: center.screen.searchPressed()
                }
            }

            RowLayout {
                objectName: "skillMetrics"
                Layout.fillWidth: true
                spacing: 10
                AgentMetricCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Installed"
                    value: center.screen.installedCount
                    icon: "checkmark.seal.fill"
                    tint: UI.green
                }
                AgentMetricCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Active"
                    value: center.screen.activeCount
                    icon: "bolt.fill"
                    tint: UI.accent
                }
                AgentMetricCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Needs setup"
                    value: center.screen.needsSetupCount
                    icon: "exclamationmark.triangle.fill"
                    tint: UI.orange
                }
                AgentMetricCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "ClawHub results"
                    value: center.screen.clawHubCount
                    icon: "tray.and.arrow.down.fill"
                    tint: UI.muted
                }
            }

            SkillsSetupGuide {
                Layout.fillWidth: true
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(420, center.height - 420)
                spacing: 14
                SkillsListPanel {
                    objectName: "installedPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    screen: center.screen
                    title: center.screen.installedTitle
                    emptyText: center.screen.installedEmptyText
                    skills: InstallerViewModel.skills.visibleInstalledSkills
                }
                SkillsListPanel {
                    objectName: "clawHubPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    screen: center.screen
                    installPanel: true
                    title: "Available on ClawHub"
                    emptyText: center.screen.clawHubEmptyText
                    skills: InstallerViewModel.skills.clawHubSkills
                }
            }

            ActivityBox {
                objectName: "skillsActivity"
                Layout.fillWidth: true
                Layout.bottomMargin: 18
                visible: lineCount > 0
                source: InstallerViewModel.skills
                field: "skillsLog"
                maximumHeight: 140
                showsScrollBar: true
            }
        }
    }
}
