import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Channels

// One channel of the Channels screen: its symbol, name and state, Connect, its health, Repair and
// Test, Telegram's step strip, and its accounts. Everything it shows is a role of the card model;
// its buttons act on the channel of its id.
Rectangle {
    id: row

    required property string channelID
    required property string label
    required property string detailLabel
    required property string systemImage
    required property bool configured
    required property var stateBadge
    required property bool active
    required property string connectLabel
    required property real trashOpacity
    required property string trashTip
    required property var healthTiles
    required property string errorLine
    required property var accountLines
    required property bool hasAccounts
    required property var accountCapsules
    required property real accountTrashOpacity
    required property string repairLabel
    required property string testLabel
    required property bool actionsEnabled
    required property string actionHint
    required property bool showsTelegramSteps
    required property var telegramSteps
    required property ChannelsScreenModel screen

    objectName: "channelRow_" + channelID
    implicitHeight: content.implicitHeight + 32
    radius: 14
    color: UI.card
    border.width: 1
    border.color: active ? Qt.rgba(UI.green.r, UI.green.g, UI.green.b, 0.35) : UI.lineSoft

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                Icon {
                    anchors.centerIn: parent
                    symbol: row.systemImage
                    size: 20
                    color: row.active ? UI.green : UI.text
                }
            }
            ColumnLayout {
                spacing: 4
                Text {
                    text: row.label
                    textFormat: Text.PlainText
                    color: UI.text
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                RowLayout {
                    spacing: 7
                    Text {
                        text: row.channelID
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        implicitWidth: 4
                        implicitHeight: 4
                        radius: 2
                        color: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.35)
                    }
                    RowLayout {
                        spacing: 5
                        Rectangle {
                            implicitWidth: 8
                            implicitHeight: 8
                            radius: 4
                            color: UI[row.stateBadge.tint]
                        }
                        Text {
                            objectName: "stateText"
                            textFormat: Text.PlainText
                            text: row.stateBadge.label
                            color: UI[row.stateBadge.tint]
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            CTAButton {
                objectName: "connectButton"
                text: row.connectLabel
                symbol: "plus"
                primary: !row.configured
                onClicked: row.screen.connectChannel(row.channelID)
            }
            // An image, not a button: it shows its tip and removes nothing.
            Icon {
                objectName: "trashSymbol"
                symbol: "trash"
                size: 15
                color: UI.muted
                opacity: row.trashOpacity
                ToolTip.visible: trashHover.hovered
                ToolTip.delay: 600
                ToolTip.text: row.trashTip
                HoverHandler {
                    id: trashHover
                }
            }
        }

        ChannelHealthPanel {
            Layout.fillWidth: true
            tiles: row.healthTiles
            errorLine: row.errorLine
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CompactChatButton {
                objectName: "repairButton"
                text: row.repairLabel
                symbol: "wrench.and.screwdriver"
                enabled: row.actionsEnabled
                onClicked: row.screen.repairChannel(row.channelID)
            }
            CompactChatButton {
                objectName: "testButton"
                text: row.testLabel
                symbol: "paperplane.fill"
                primary: row.active
                enabled: row.actionsEnabled
                onClicked: row.screen.testChannel(row.channelID, testTarget.text)
            }
            // OpenClaw sends only to a named recipient: the test goes to the one typed here, else
            // to the channel's first known chat.
            AgentTextInput {
                id: testTarget
                objectName: "testTarget"
                Layout.preferredWidth: 200
                placeholderText: "Send test to (chat or user id)"
                Accessible.name: "Test message recipient"
                enabled: row.actionsEnabled
                onAccepted: row.screen.testChannel(row.channelID, text)
            }
            Text {
                objectName: "actionHint"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.actionHint
                color: UI.muted
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TelegramSetupSteps {
                objectName: "telegramSteps"
                Layout.fillWidth: true
                visible: row.showsTelegramSteps
                steps: row.telegramSteps
            }
            RepeatedRows {
                spacing: 8
                Repeater {
                    model: row.accountLines
                    delegate: ChannelAccountRow {
                        width: parent ? parent.width : 0
                        required property string modelData
                        Layout.fillWidth: true
                        objectName: "accountLine_" + modelData
                        account: modelData
                        hasAccounts: row.hasAccounts
                        capsules: row.accountCapsules
                        detailLabel: row.detailLabel
                        trashOpacity: row.accountTrashOpacity
                        onEditClicked: row.screen.connectChannel(row.channelID)
                    }
                }
            }
        }
    }
}
