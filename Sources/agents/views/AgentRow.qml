import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// One agent of the Agents screen: avatar, name with id chip and status badge, role, details, where
// it is used, and its Edit and Delete buttons. The default agent cannot be deleted; the others
// wait while a deletion runs.
Rectangle {
    id: row

    required property string agentID
    required property string displayName
    required property string identityEmoji
    required property string detailSummary
    required property bool isDefault
    required property int bindings
    required property var statusBadge
    required property string roleLine
    required property string outlineTint
    required property AgentsScreenModel screen

    objectName: "agentRow_" + agentID
    implicitHeight: content.implicitHeight + 32
    radius: 14
    color: UI.card
    border.width: 1
    border.color: Qt.rgba(UI[outlineTint].r, UI[outlineTint].g, UI[outlineTint].b, 0.35)

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: UI.cardSoft
            border.width: 1
            border.color: UI.lineSoft
            Text {
                objectName: "avatar"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: row.identityEmoji !== "" ? row.identityEmoji : "🤖"
                font.pixelSize: 24
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 8

            RowLayout {
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: row.displayName
                    color: UI.text
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    implicitWidth: idChip.implicitWidth + 14
                    implicitHeight: idChip.implicitHeight + 6
                    radius: height / 2
                    color: UI.cardSoft
                    Text {
                        id: idChip
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: row.agentID
                        color: UI.muted
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                CapsuleBadge {
                    objectName: "statusBadge"
                    label: row.statusBadge.label
                    icon: row.statusBadge.icon
                    tint: UI[row.statusBadge.tint]
                }
            }
            Text {
                textFormat: Text.PlainText
                text: row.roleLine
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.detailSummary
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideMiddle
            }
            AgentRoutingSummary {
                routes: row.screen.routes(row.agentID, row.isDefault, row.bindings, row.screen.routesRevision)
            }
        }
        CTAButton {
            objectName: "editButton"
            Layout.alignment: Qt.AlignTop
            text: "Edit"
            symbol: "pencil"
            onClicked: InstallerViewModel.agents.beginEditAgentSetup(row.agentID)
        }
        // A disabled button takes no hover, so its wrapper shows the help tip.
        Item {
            id: deleteWrapper

            readonly property string helpTip: row.isDefault ? "The main agent cannot be deleted."
                                                             : "Delete this agent and its OpenClaw state/workspace."

            objectName: "deleteWrapper"
            Layout.alignment: Qt.AlignTop
            implicitWidth: deleteButton.implicitWidth
            implicitHeight: deleteButton.implicitHeight
            ToolTip.visible: deleteHover.hovered
            ToolTip.delay: 600
            ToolTip.text: helpTip

            HoverHandler {
                id: deleteHover
            }
            CTAButton {
                id: deleteButton

                objectName: "deleteButton"
                anchors.fill: parent
                text: "Delete"
                symbol: "trash"
                enabled: !row.isDefault && !InstallerViewModel.agents.agentDeleteIsRunning
                labelColor: row.isDefault ? Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.35) : UI.red
                onClicked: InstallerViewModel.agents.requestDeleteAgent(row.agentID)
            }
        }
    }
}
