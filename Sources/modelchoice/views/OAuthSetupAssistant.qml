import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The inline sign-in panel of the provider section: whether the sign-in is ready, the account
// providers to connect (pressing one without a sign-in opens the sheet) and a note on what
// OpenClaw supports.
ColumnLayout {
    id: panel

    property OAuthAssistantModel assistant: OAuthAssistantModel {
        state: InstallerViewModel.models
    }

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Icon {
            symbol: "person.badge.key.fill"
            color: UI.accent
            size: 18
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "panelTitle"
                text: panel.assistant.panelTitle
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: panel.assistant.panelSubtitle
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            readonly property color tone: panel.assistant.connected ? UI.green : UI.orange
            implicitWidth: pill.implicitWidth + 16
            implicitHeight: pill.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
            Text {
                id: pill
                anchors.centerIn: parent
                text: panel.assistant.pillText
                textFormat: Text.PlainText
                color: parent.tone
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }

    RepeatedRows {
        spacing: 10
        Repeater {
            model: panel.assistant.options

            delegate: AbstractButton {
                id: option
                width: parent ? parent.width : 0

                required property var modelData
                readonly property color tone: modelData.available ? UI.accent : UI.muted

                objectName: "oauthOption:" + modelData.id
                Layout.fillWidth: true
                enabled: modelData.available
                implicitHeight: optionRow.implicitHeight + 20
                Accessible.name: modelData.displayName
                onClicked: panel.assistant.chooseOption(modelData.id)

                background: Rectangle {
                    radius: 10
                    color: option.modelData.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.1) : UI.cardSoft
                    border.width: 1
                    border.color: option.modelData.selected ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.45) : UI.lineSoft
                }
                contentItem: RowLayout {
                    id: optionRow
                    spacing: 10
                    Icon {
                        symbol: option.modelData.icon
                        color: option.tone
                        size: 16
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            text: option.modelData.displayName
                            textFormat: Text.PlainText
                            color: UI.text
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: option.modelData.detail
                            textFormat: Text.PlainText
                            color: UI.muted
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                    Text {
                        text: option.modelData.trailing
                        textFormat: Text.PlainText
                        color: option.tone
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                FocusRing {
                    shown: option.visualFocus
                    shapeRadius: 10
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        text: "For now, OpenClaw exposes OAuth through ChatGPT/Codex. Other providers stay in API key mode until their OAuth login is supported by OpenClaw."
        color: UI.muted
        font.pixelSize: 10
        wrapMode: Text.Wrap
    }
}
