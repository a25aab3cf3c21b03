import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Channels

// The Channels screen: the counters, Telegram's panel and the credential panel while open, every
// channel kind as a card, and the activity of the channel actions. Only the list and the activity
// scroll.
Rectangle {
    id: center

    // The screen's reading of the state object; a page may hand in its own.
    property ChannelsScreenModel screen: ChannelsScreenModel {
        state: InstallerViewModel.channels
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
                    text: "CHANNELS"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Pick a channel, connect it in one click, then see immediately whether it is connected, active, configured, or still waiting."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            LoadingStatusPill {
                objectName: "channelsStatusPill"
                text: InstallerViewModel.channels.channelsStatus
                loading: InstallerViewModel.channels.channelsIsLoading
            }
            CTAButton {
                objectName: "refreshChannelsButton"
                primary: true
                text: "Refresh"
                enabled: !InstallerViewModel.channels.channelsIsLoading
                onClicked: InstallerViewModel.channels.refreshChannels()
            }
            CTAButton {
                objectName: "openDocsButton"
                text: "Open docs"
                onClicked: center.screen.openDocs()
            }
        }

        RowLayout {
            objectName: "channelMetrics"
            Layout.fillWidth: true
            spacing: 10
            AgentMetricCard {
                objectName: "appsMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Apps"
                value: center.screen.appCount
                icon: "square.grid.2x2.fill"
                tint: UI.accent
            }
            AgentMetricCard {
                objectName: "connectedMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Connected"
                value: center.screen.connectedCount
                icon: "checkmark.seal.fill"
                tint: UI.green
            }
            AgentMetricCard {
                objectName: "accountsMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Accounts"
                value: center.screen.accountCount
                icon: "person.2.fill"
                tint: UI.blue
            }
            AgentMetricCard {
                objectName: "toConnectMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "To connect"
                value: center.screen.toConnectCount
                icon: "plus.circle.fill"
                tint: UI.muted
            }
        }

        Loader {
            objectName: "telegramPanelArea"
            Layout.fillWidth: true
            active: InstallerViewModel.channels.showTelegramSetupPanel
            visible: active
            sourceComponent: TelegramSetupPanel {
                screen: center.screen
            }
        }
        Loader {
            objectName: "credentialPanelArea"
            Layout.fillWidth: true
            active: InstallerViewModel.channels.showChannelCredentialPanel
            visible: active
            sourceComponent: ChannelCredentialSetupPanel {
                screen: center.screen
            }
        }

        ListView {
            id: list

            objectName: "channelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: center.screen.channels
            header: Item {
                width: list.width
                implicitHeight: caption.implicitHeight + 12
                Text {
                    id: caption
                    x: 4
                    y: 2
                    text: "Available channels"
                    color: UI.muted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            delegate: ChannelRow {
                x: 2
                width: list.width - 4
                screen: center.screen
            }
        }

        ActivityBox {
            objectName: "channelActivity"
            Layout.fillWidth: true
            visible: lineCount > 0
            source: InstallerViewModel.channels
            field: "channelSetupLogs"
            maximumHeight: 110
        }
    }
}
