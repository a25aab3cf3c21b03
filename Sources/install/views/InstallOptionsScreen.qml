import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice
import Quillmere.Install

// The options screen: the backend and its local model or cloud provider, chosen under the
// preflight checks, and the button that runs the guided setup.
Item {
    id: options

    property InstallScreensModel screen: InstallScreensModel {
        state: InstallerViewModel.install
        modelChoice: InstallerViewModel.models
        localModelChoice: InstallerViewModel.localModels
        updates: InstallerViewModel.updates
        core: InstallerViewModel.core
        watchesMode: true
    }
    readonly property int inferenceMode: InstallerViewModel.models.inferenceMode

    implicitHeight: card.implicitHeight

    component SectionCard: Rectangle {
        default property alias content: sectionColumn.data
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight + 28
        radius: 10
        color: UI.card
        ColumnLayout {
            id: sectionColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
        }
    }
    component Heading: Text {
        color: UI.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    component Note: Text {
        Layout.fillWidth: true
        color: UI.muted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    Rectangle {
        id: card
        objectName: "optionsCard"
        x: Math.max(0, (parent.width - width) / 2)
        width: Math.min(600, parent.width)
        implicitHeight: column.implicitHeight + 44
        radius: 18
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 22
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "screenTitle"
                    text: "Install Quillmere"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 34
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Configure your installation. Everything will be installed automatically."
                    color: UI.muted
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                implicitWidth: machineRow.implicitWidth + 20
                implicitHeight: machineRow.implicitHeight + 12
                radius: 8
                color: UI.cardSoft
                RowLayout {
                    id: machineRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { symbol: "desktopcomputer"; color: UI.muted; size: 13 }
                    Text {
                        textFormat: Text.PlainText
                        text: options.screen.machineLine
                        color: UI.muted
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
            SectionCard {
                Heading { text: "Recommended setup" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: options.screen.pathCards
                        delegate: InstallPathCard {
                            required property var modelData
                            objectName: "pathCard:" + modelData.title
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            title: modelData.title
                            detail: modelData.detail
                            symbol: modelData.icon
                            selected: modelData.selected
                            onClicked: options.screen.choosePath(modelData.mode)
                        }
                    }
                }
            }
            SectionCard {
                InstallPreflightPanel {
                    Layout.fillWidth: true
                    screen: options.screen
                }
            }
            SectionCard {
                Heading { text: "1. Inference mode" }
                SegmentedPicker {
                    objectName: "modePicker"
                    Layout.fillWidth: true
                    label: "Mode"
                    model: ["Cloud LLM", "OAuth LLM", "Local LLM"]
                    currentIndex: options.inferenceMode
                    onActivated: index => options.screen.chooseMode(index)
                }
                Note {
                    objectName: "modeNote"
                    text: options.screen.modeNote
                }
            }
            SectionCard {
                objectName: "localModelSection"
                visible: options.inferenceMode === ModelsController.InferenceMode.Local
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 2
                        Heading { text: "2. Local model" }
                        Text {
                            textFormat: Text.PlainText
                            text: options.screen.recommendedFor
                            color: UI.muted
                            font.pixelSize: 11
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: InstallerViewModel.localModels.recommendation
                        color: UI.accent
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        elide: Text.ElideMiddle
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RepeatedRows {
                        spacing: 8
                        Repeater {
                            model: options.screen.localModels
                            delegate: InstallLocalModelRow {
                                width: parent ? parent.width : 0
                                required property var modelData
                                objectName: "localModel:" + modelData.name
                                Layout.fillWidth: true
                                name: modelData.name
                                family: modelData.family
                                summary: modelData.summary
                                size: modelData.size
                                context: modelData.context
                                badges: modelData.badges
                            }
                        }
                    }
                }
                Note {
                    text: "Quillmere downloads the selected GGUF through LM Studio during install. Pick smaller if you want speed, bigger if you accept slower responses for quality."
                }
            }
            SectionCard {
                objectName: "providerSection"
                visible: options.inferenceMode !== ModelsController.InferenceMode.Local
                AIProviderSection {
                    Layout.fillWidth: true
                }
            }
            Rectangle {
                objectName: "setupProblems"
                visible: options.screen.validationErrors.length > 0
                Layout.fillWidth: true
                implicitHeight: problems.implicitHeight + 24
                radius: 10
                color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.08)
                ColumnLayout {
                    id: problems
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4
                    RepeatedRows {
                        spacing: 4
                        Repeater {
                            model: options.screen.validationErrors
                            delegate: Text {
                                width: parent ? parent.width : 0
                                required property string modelData
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: "• " + modelData
                                color: UI.red
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
            // The run stays on this screen while it works: the step under way and how far it is.
            SectionCard {
                objectName: "setupProgress"
                visible: InstallerViewModel.install.guidedSetupStep !== ""
                Text {
                    objectName: "setupProgressStep"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: InstallerViewModel.install.guidedSetupStep
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                // A step of minutes (npm's install of the tool) still shows its time going on:
                // the text is read again once a second, and only while the step is on screen.
                Text {
                    id: stepElapsed
                    objectName: "setupProgressElapsed"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    property int tick: 0
                    text: (tick, InstallerViewModel.install.guidedSetupStepStartedAt, options.screen.stepElapsed())
                    color: UI.muted
                    font.pixelSize: 11
                    Timer {
                        objectName: "setupProgressClock"
                        interval: 1000
                        repeat: true
                        running: stepElapsed.visible
                        onTriggered: ++stepElapsed.tick
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: UI.lineSoft
                    Rectangle {
                        objectName: "setupProgressBar"
                        width: parent.width * InstallerViewModel.install.guidedSetupStepShare
                        height: parent.height
                        radius: 3
                        color: UI.accent
                    }
                }
            }
            RowLayout {
                spacing: 12
                CTAButton {
                    objectName: "back"
                    text: "Back"
                    onClicked: InstallerViewModel.core.screen = Navigation.Home
                }
                CTAButton {
                    objectName: "runSetup"
                    text: options.screen.runButtonTitle
                    primary: true
                    enabled: options.screen.runButtonEnabled
                    onClicked: InstallerViewModel.install.runOpenClawGuidedSetup()
                }
            }
        }
    }
}
