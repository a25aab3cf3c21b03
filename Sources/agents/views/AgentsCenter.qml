import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// The Agents screen: the counts, the setup panel while open, every agent with what it is, where it
// is used and what it runs on, and the activity of the agent actions. Only the list and the
// activity scroll.
Rectangle {
    id: center

    // The screen's reading of the agents controller; a page may hand in its own.
    property AgentsScreenModel screen: AgentsScreenModel {
        state: InstallerViewModel.agents
    }
    // Whether becoming current loads what was never loaded (the galleries show the screen as it is).
    property bool loadsWhenShown: true

    implicitWidth: 1000
    implicitHeight: 760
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

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "screenTitle"
                    text: "AGENTS"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Manage OpenClaw agents, see who does what, which model they use, and whether they are active or routed."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            LoadingStatusPill {
                objectName: "agentsStatusPill"
                text: InstallerViewModel.agents.agentsStatus
                loading: InstallerViewModel.agents.agentsIsLoading
            }
            CTAButton {
                objectName: "newAgentButton"
                primary: true
                text: "New Agent"
                onClicked: InstallerViewModel.agents.beginNewAgentSetup()
            }
            CTAButton {
                objectName: "refreshAgentsButton"
                text: "Refresh"
                enabled: !InstallerViewModel.agents.agentsIsLoading
                onClicked: InstallerViewModel.agents.refreshAgents()
            }
            CTAButton {
                objectName: "openDocsButton"
                text: "Open docs"
                onClicked: center.screen.openDocs()
            }
        }

        RowLayout {
            objectName: "agentMetrics"
            Layout.fillWidth: true
            spacing: 10
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Agents"
                value: center.screen.agentCount
                icon: "person.2.fill"
                tint: UI.accent
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Active"
                value: center.screen.activeCount
                icon: "bolt.fill"
                tint: UI.green
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Routed"
                value: center.screen.routedCount
                icon: "arrow.triangle.branch"
                tint: UI.blue
            }
            AgentMetricCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Models"
                value: center.screen.modelCount
                icon: "cpu.fill"
                tint: UI.purple
            }
        }

        Loader {
            objectName: "setupPanelArea"
            Layout.fillWidth: true
            active: InstallerViewModel.agents.showAgentSetupPanel
            visible: active
            sourceComponent: AgentSetupPanel {
                screen: center.screen
            }
        }

        ListView {
            id: list

            objectName: "agentList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: InstallerViewModel.agents.agents
            header: Item {
                width: list.width
                implicitHeight: list.count > 0 ? caption.implicitHeight + 10 : emptyNote.implicitHeight + 4
                Text {
                    id: caption
                    visible: list.count > 0
                    x: 4
                    y: 2
                    text: "OpenClaw agents"
                    color: UI.muted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: emptyNote
                    visible: list.count === 0
                    x: 2
                    y: 2
                    width: list.width - 4
                    implicitHeight: emptyText.implicitHeight + 24
                    radius: 10
                    color: UI.cardSoft
                    Text {
                        id: emptyText
                        objectName: "agentsEmptyText"
                        anchors.fill: parent
                        anchors.margins: 12
                        textFormat: Text.PlainText
                        text: center.screen.emptyText
                        color: UI.muted
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }
            delegate: AgentRow {
                x: 2
                width: list.width - 4
                screen: center.screen
            }
        }

        ActivityBox {
            objectName: "agentActivity"
            Layout.fillWidth: true
            visible: lineCount > 0
            source: InstallerViewModel.agents
            field: "agentLogs"
            maximumHeight: 110
        }
    }
}
