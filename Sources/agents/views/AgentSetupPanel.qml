import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// The form that creates or edits an agent. Every control shows a setup field of the state object
// and writes it back; the panel keeps nothing of its own. While a save runs the fields stay
// editable and only Cancel and the save button wait.
Rectangle {
    id: panel

    required property AgentsScreenModel screen
    readonly property int mode: InstallerViewModel.agents.agentSetupMode

    implicitHeight: content.implicitHeight + 28
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.24)

    component Caption: Text {
        color: UI.muted
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                symbol: panel.screen.setupIcon
                size: 14
            }
            Text {
                objectName: "setupTitle"
                textFormat: Text.PlainText
                text: panel.screen.setupTitle
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            WaitingIndicator {
                objectName: "savingSpinner"
                visible: InstallerViewModel.agents.agentSetupIsRunning
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
            CompactChatButton {
                objectName: "cancelSetupButton"
                text: "Cancel"
                enabled: !InstallerViewModel.agents.agentSetupIsRunning
                onClicked: InstallerViewModel.agents.cancelAgentSetup()
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 10
            columnSpacing: 10
            AgentSetupTextField {
                objectName: "agentIDField"
                Layout.fillWidth: true
                Layout.minimumWidth: 180
                title: "Agent ID"
                text: InstallerViewModel.agents.agentSetupID
                placeholder: "support"
                disabled: InstallerViewModel.agents.agentSetupEditingID !== ""
                onEdited: value => InstallerViewModel.agents.agentSetupID = value
            }
            AgentSetupTextField {
                objectName: "displayNameField"
                Layout.fillWidth: true
                Layout.minimumWidth: 220
                title: "Display name"
                text: InstallerViewModel.agents.agentSetupName
                placeholder: "Support agent"
                onEdited: value => InstallerViewModel.agents.agentSetupName = value
            }
            AgentSetupTextField {
                objectName: "workspaceField"
                Layout.fillWidth: true
                Layout.minimumWidth: 180
                title: "Workspace"
                text: InstallerViewModel.agents.agentSetupWorkspace
                placeholder: "~/.openclaw/workspaces/support"
                onEdited: value => InstallerViewModel.agents.agentSetupWorkspace = value
            }
        }

        ColumnLayout {
            spacing: 7
            Caption {
                text: "Emoji"
            }
            Grid {
                objectName: "emojiGrid"
                columns: 8
                spacing: 6
                Repeater {
                    model: panel.screen.emojiChoices
                    delegate: AbstractButton {
                        id: emojiButton

                        required property string modelData
                        readonly property bool selected: modelData === InstallerViewModel.agents.agentSetupEmoji

                        implicitWidth: 36
                        implicitHeight: 30
                        Accessible.name: modelData
                        onClicked: InstallerViewModel.agents.agentSetupEmoji = modelData
                        background: Rectangle {
                            radius: 8
                            color: emojiButton.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.22) : UI.card
                            border.width: 1
                            border.color: emojiButton.selected ? UI.accent : UI.lineSoft
                        }
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: emojiButton.modelData
                            font.pixelSize: 18
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        FocusRing {
                            shown: emojiButton.visualFocus
                            shapeRadius: 8
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Caption {
                text: "Goal"
            }
            // Grows from two lines to four, then scrolls.
            ScrollView {
                id: goalScroll

                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(goal.contentHeight, 2 * goalMetrics.height),
                                                 4 * goalMetrics.height) + 20
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                background: Rectangle {
                    radius: 8
                    color: UI.card
                    border.width: 1
                    border.color: goal.activeFocus ? UI.accent : UI.lineSoft
                }
                TextArea {
                    id: goal

                    objectName: "goalField"
                    padding: 10
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 12
                    color: UI.text
                    placeholderText: "What should this agent do? Example: Handle local coding tasks using only LM Studio."
                    placeholderTextColor: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.8)
                    text: InstallerViewModel.agents.agentSetupGoal
                    background: null
                    onTextChanged: if (text !== InstallerViewModel.agents.agentSetupGoal) InstallerViewModel.agents.agentSetupGoal = text
                    // Tab moves the focus on, as from any control; Ctrl+Tab types a tab.
                    Keys.onTabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(goal, event.key, event.modifiers)
                    Keys.onBacktabPressed: event => event.accepted = FieldKeys.moveFocusOnTab(goal, event.key, event.modifiers)
                }
                FontMetrics {
                    id: goalMetrics
                    font: goal.font
                }
            }
        }

        ColumnLayout {
            spacing: 6
            Caption {
                text: "Mode"
            }
            SegmentedPicker {
                objectName: "modePicker"
                label: "Mode"
                model: ["Local", "Cloud", "OAuth"]
                currentIndex: panel.mode
                onActivated: index => panel.screen.chooseMode(index)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Caption {
                text: "Model"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MenuPicker {
                    objectName: "modelPicker"
                    Layout.preferredWidth: 320
                    Layout.maximumWidth: 320
                    model: panel.screen.modelEntries(panel.mode, panel.screen.modelChoicesRevision)
                    currentIndex: panel.screen.modelIndex(panel.mode, InstallerViewModel.agents.agentSetupModel,
                                                          panel.screen.modelChoicesRevision)
                    onActivated: index => panel.screen.chooseModel(panel.mode, index)
                }
                AgentTextInput {
                    objectName: "modelField"
                    Layout.fillWidth: true
                    text: InstallerViewModel.agents.agentSetupModel
                    placeholderText: "custom model id, ex: lmstudio/google/gemma-4-e2b"
                    onTextEdited: InstallerViewModel.agents.agentSetupModel = text
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            CTAButton {
                objectName: "saveAgentButton"
                primary: true
                text: panel.screen.saveLabel
                enabled: !InstallerViewModel.agents.agentSetupIsRunning
                onClicked: InstallerViewModel.agents.saveAgentSetup()
            }
            Text {
                objectName: "setupStatus"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.screen.setupStatusText
                color: panel.screen.setupStatusIsFailure ? UI.red : UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }
}
