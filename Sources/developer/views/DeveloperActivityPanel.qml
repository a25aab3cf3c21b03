import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The live activity under the developer transcript while a request runs: before the request's
// activity has begun only the chat status, then a card with the phase and elapsed time, the model
// and time limit, and the newest tool steps (or a waiting line). It only reads.
Item {
    id: panel

    implicitWidth: panel.model.fullForm ? card.implicitWidth : shortRow.implicitWidth
    implicitHeight: panel.model.fullForm ? card.implicitHeight : shortRow.implicitHeight

    readonly property DeveloperActivityPanelModel model: DeveloperActivityPanelModel {
        state: InstallerViewModel.developer
        chat: InstallerViewModel.chat
    }

    Timer {
        interval: 1000
        repeat: true
        // The elapsed time counts only while someone can see it.
        running: panel.model.fullForm && panel.visible
        onTriggered: panel.model.tick()
    }

    RowLayout {
        id: shortRow
        objectName: "activityShortForm"
        visible: !panel.model.fullForm
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        WaitingIndicator {
            running: shortRow.visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        Text {
            objectName: "activityChatStatus"
            textFormat: Text.PlainText
            text: panel.model.chatStatus
            color: UI.muted
            font.pixelSize: 12
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    Rectangle {
        id: card
        objectName: "activityCard"
        visible: panel.model.fullForm
        anchors.left: parent.left
        anchors.right: parent.right
        implicitWidth: 360
        implicitHeight: column.implicitHeight + 22
        radius: 12
        color: UI.card
        border.width: 1
        border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.45)

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 11
            spacing: 9

            RowLayout {
                spacing: 9
                Layout.fillWidth: true
                WaitingIndicator {
                    running: card.visible
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                Text {
                    objectName: "activityPhase"
                    textFormat: Text.PlainText
                    text: panel.model.phase
                    color: UI.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.rightMargin: 8
                }
                Text {
                    objectName: "activityElapsed"
                    textFormat: Text.PlainText
                    text: panel.model.elapsedLabel
                    color: UI.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.family: Qt.platform.os === "osx" ? "Menlo" : "monospace"
                }
            }

            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Icon {
                    symbol: "cpu"
                    color: UI.muted
                    size: 10
                }
                Text {
                    objectName: "activityModel"
                    textFormat: Text.PlainText
                    text: panel.model.modelName
                    color: UI.muted
                    font.pixelSize: 10
                    elide: Text.ElideRight
                    Layout.maximumWidth: 240
                }
                Text {
                    text: "\u00b7"
                    color: UI.muted
                    font.pixelSize: 10
                }
                Text {
                    objectName: "activityLimit"
                    textFormat: Text.PlainText
                    text: panel.model.limitLabel
                    color: UI.muted
                    font.pixelSize: 10
                    Layout.fillWidth: true
                }
            }

            Text {
                objectName: "activityWaiting"
                visible: panel.model.waitingText !== ""
                textFormat: Text.PlainText
                text: panel.model.waitingText
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            RepeatedRows {
                spacing: 9
                Repeater {
                    objectName: "activitySteps"
                    model: panel.model.steps
                    delegate: RowLayout {
                        width: parent ? parent.width : 0
                        required property var modelData
                        spacing: 8
                        Layout.fillWidth: true
                        DeveloperActivityIcon {
                            stepState: modelData.state
                        }
                        Text {
                            objectName: "activityStepTitle"
                            textFormat: Text.PlainText
                            text: modelData.title
                            color: modelData.state === "failed" ? UI.red : UI.text
                            font.pixelSize: 11
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
