import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.RoutedChat

// The Routed Chat screen: the header, the introduction and configuration (or, in focus view, the
// summary of the map), the conversation, the prompt being routed and the composer. Each showing
// starts with focus view off and every reply folded, and refreshes the router's state once.
Item {
    id: view

    // The window's routed conversation (it outlives the screen).
    property RoutedChatViewModel model
    // This showing's reading of it, with the three stored model choices.
    readonly property RoutedChatScreenModel screen: RoutedChatScreenModel {
        chat: view.model
    }
    property bool focusMode: false
    // Whether showing the screen refreshes the router's state (the galleries show it as it is).
    property bool refreshesWhenShown: true

    implicitWidth: 960
    implicitHeight: 760

    Component.onCompleted: if (model && refreshesWhenShown) model.refresh()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                symbol: "point.3.connected.trianglepath.dotted"
                color: UI.accent
                size: 22
            }
            Text {
                objectName: "screenTitle"
                // Shrinks before the buttons do in a narrow window.
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 40
                elide: Text.ElideRight
                text: "Routed Chat"
                color: UI.text
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Rectangle {
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: UI.accent
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: "NEW · BETA"
                    color: "white"
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
            Item {
                Layout.fillWidth: true
            }
            CompactChatButton {
                objectName: "focusButton"
                text: view.focusMode ? "Exit focus view" : "Focus view"
                onClicked: view.focusMode = !view.focusMode
            }
            CompactChatButton {
                objectName: "newConversationButton"
                text: "New conversation"
                enabled: !view.screen.chat.isBusy
                onClicked: view.model.newConversation()
            }
            CompactChatButton {
                objectName: "refreshButton"
                text: "Refresh"
                enabled: !(view.screen.chat.isBusy || view.screen.chat.isSettingUp || view.screen.chat.isRefreshing)
                onClicked: view.model.refresh()
            }
        }

        RoutedIntroduction {
            objectName: "routedIntroduction"
            Layout.fillWidth: true
            visible: !view.focusMode
        }
        Loader {
            // Built at each showing, so its model map starts closed.
            objectName: "routedConfiguration"
            Layout.fillWidth: true
            active: !view.focusMode
            visible: active
            sourceComponent: RoutedConfiguration {
                screen: view.screen
            }
        }
        RoutedFocusSummary {
            objectName: "routedFocusSummary"
            Layout.fillWidth: true
            visible: view.focusMode
            economicalName: view.screen.economicalName
            reasoningName: view.screen.reasoningName
            codingName: view.screen.codingName
        }

        ListView {
            id: conversation

            objectName: "routedConversation"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: view.model ? view.model.turns : null
            // A new turn brings the newest card to the bottom edge, once the list has placed it; a
            // reply filled in keeps the place.
            function showNewest() {
                if (count > 0)
                    positionViewAtIndex(count - 1, ListView.End)
            }
            onCountChanged: Qt.callLater(showNewest)
            delegate: RoutedTurnCard {
                required property string turnId
                width: ListView.view.width
                expanded: view.screen.expandedReplies.indexOf(turnId) >= 0
                onToggleReply: view.screen.toggleReply(turnId)
            }

            RoutedEmptyState {
                objectName: "routedEmptyState"
                width: parent.width
                visible: conversation.count === 0
            }
        }

        Rectangle {
            id: pendingCard

            // While a send is choosing its model.
            readonly property var prompt: view.model ? view.model.pendingPrompt : undefined

            objectName: "routed.pendingPrompt"
            Layout.fillWidth: true
            visible: prompt !== undefined && prompt !== null
            implicitHeight: pending.implicitHeight + 24
            radius: 10
            color: UI.card
            ColumnLayout {
                id: pending

                anchors.fill: parent
                anchors.margins: 12
                spacing: 4
                Text {
                    text: "YOU · Choosing a model on " + ThisSystem.machine + "…"
                    textFormat: Text.PlainText
                    color: UI.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "pendingPromptText"
                    Layout.fillWidth: true
                    text: pendingCard.visible ? pendingCard.prompt : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: UI.text
                    font.pixelSize: 13
                }
            }
        }

        Loader {
            objectName: "routedComposerArea"
            Layout.fillWidth: true
            active: !view.focusMode
            visible: active
            sourceComponent: RoutedComposerArea {
                screen: view.screen
            }
        }
    }
}
