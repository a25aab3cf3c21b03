import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice
import Quillmere.Chat

// The chat screen's header: for a local LM Studio model the title row and, under it, the model
// picker and the LM Studio buttons, with the setup's status and log under them; for cloud and sign-in models the mode and
// model pills, the usage pill and the chat model picker.
ColumnLayout {
    id: headerBlock

    required property ChatHeaderModel header
    // The goal screen's model, for the view controls' "Open Goals".
    property ChatGoalLink goalLink: null

    spacing: 12

    Loader {
        objectName: "chatHeaderRow"
        Layout.fillWidth: true
        sourceComponent: headerBlock.header.localHeader ? localHeader : cloudHeader
    }

    Text {
        objectName: "localSetupStatus"
        Layout.fillWidth: true
        visible: headerBlock.header.localHeader && text !== ""
        text: InstallerViewModel.localModels.localLMStudioSetupStatus
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 11
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    ColumnLayout {
        objectName: "localSetupDetails"
        Layout.fillWidth: true
        visible: headerBlock.header.localHeader && InstallerViewModel.localModels.localLMStudioSetupLog !== ""
        spacing: 6
        property bool expanded: false

        AbstractButton {
            objectName: "setupDetailsToggle"
            onClicked: parent.expanded = !parent.expanded
            contentItem: RowLayout {
                spacing: 4
                Icon {
                    symbol: parent.parent.parent.expanded ? "chevron.down" : "chevron.right"
                    color: UI.muted
                    size: 9
                }
                Text {
                    text: "Setup details"
                    color: UI.muted
                    font.pixelSize: 11
                }
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(90, logText.implicitHeight + 16)
            visible: parent.expanded
            radius: 9
            color: UI.cardSoft
            ScrollView {
                anchors.fill: parent
                anchors.margins: 8
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                contentWidth: availableWidth
                Text {
                    id: logText
                    width: parent.width
                    text: InstallerViewModel.localModels.localLMStudioSetupLog
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 10
                    font.family: "monospace"
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Component {
        id: localHeader

        // Three rows, so that everything fits and the status reads whole at the narrowest window:
        // the title, then the view controls and the status at the right edge, then the model and its
        // LM Studio buttons as a toolbar.
        ColumnLayout {
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Icon {
                    symbol: "message.badge.waveform"
                    color: UI.accent
                    size: 23
                }
                Text {
                    objectName: "screenTitle"
                    text: "OpenClaw Chat"
                    color: UI.text
                    font.pixelSize: 26
                    font.bold: true
                    font.family: UI.roundedFamily
                    maximumLineCount: 1
                }
                ChatInfoPill {
                    objectName: "modePill"
                    text: headerBlock.header.modeText
                    icon: "desktopcomputer"
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }
                ChatViewControls {
                    objectName: "chatViewControls"
                    goalLink: headerBlock.goalLink
                }
                ChatStatusLabel {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    header: headerBlock.header
                }
            }

            RowLayout {
                objectName: "localModelRow"
                Layout.fillWidth: true
                spacing: 10

                Text {
                    text: "Model"
                    color: UI.muted
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                MenuPicker {
                    objectName: "localModelPicker"
                    Accessible.name: "Local model"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 210
                    Layout.preferredWidth: 300
                    Layout.maximumWidth: 360
                    model: headerBlock.header.localChoices
                    textRole: "displayName"
                    currentIndex: headerBlock.header.localIndex
                    onActivated: index => headerBlock.header.chooseLocalModel(index)
                }
                CompactChatButton {
                    objectName: "autoSetupButton"
                    primary: true
                    text: InstallerViewModel.localModels.localLMStudioSetupInProgress ? "SETTING UP..." : "AUTO SETUP"
                    enabled: headerBlock.header.autoSetupEnabled
                    onClicked: headerBlock.header.autoSetup()
                }
                CompactChatButton {
                    objectName: "scanButton"
                    text: "SCAN"
                    enabled: headerBlock.header.lmStudioButtonsEnabled
                    onClicked: headerBlock.header.scan()
                }
                CompactChatButton {
                    objectName: "repairButton"
                    text: InstallerViewModel.localModels.localLMStudioRepairInProgress ? "REPAIRING..." : "REPAIR LM STUDIO"
                    enabled: headerBlock.header.lmStudioButtonsEnabled
                    onClicked: headerBlock.header.repair()
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component {
        id: cloudHeader

        // One row when it all fits; else the view controls and the status go to a line of their own
        // under the title, at the right edge, so that nothing runs past the card.
        GridLayout {
            id: cloudRows

            readonly property bool oneLine: cloudLeading.implicitWidth + columnSpacing + cloudTrailing.implicitWidth <= width

            columns: oneLine ? 3 : 1
            columnSpacing: 12
            rowSpacing: 10

            RowLayout {
                id: cloudLeading

                Layout.fillWidth: !cloudRows.oneLine
                spacing: 12

            Icon {
                symbol: "message.badge.waveform"
                color: UI.accent
                size: 24
            }
            Text {
                objectName: "screenTitle"
                text: "OpenClaw Chat"
                color: UI.text
                font.pixelSize: 28
                font.bold: true
                font.family: UI.roundedFamily
                maximumLineCount: 1
            }
            ChatInfoPill {
                objectName: "modePill"
                text: headerBlock.header.modeText
                icon: "cloud.fill"
            }
            ChatInfoPill {
                objectName: "modelPill"
                Layout.leftMargin: -4
                Layout.maximumWidth: 260
                // Room for the view controls and the status beside it; the id is cut in the middle.
                maximumTextWidth: 150
                text: headerBlock.header.modelLabel
                icon: "cpu"
            }
            OAuthUsagePill {}
            ChatModelPicker {
                objectName: "chatModelPicker"
                header: headerBlock.header
                Layout.fillWidth: true
                Layout.preferredWidth: 260
                Layout.minimumWidth: 160
                Layout.maximumWidth: 260
            }
            }
            Item {
                visible: cloudRows.oneLine
                Layout.fillWidth: true
            }
            RowLayout {
                id: cloudTrailing

                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.maximumWidth: cloudRows.width
                spacing: 12

            ChatViewControls {
                objectName: "chatViewControls"
                goalLink: headerBlock.goalLink
            }
            ChatStatusLabel {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                header: headerBlock.header
            }
            }
        }
    }
}
