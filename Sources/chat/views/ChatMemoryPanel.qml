import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The narrow column beside the transcript: what the next message will be reminded of (the
// project's brief and pins, the memory lines) and the buttons that pause, forget or summarise it.
Rectangle {
    id: panel

    property ChatMemoryPanelModel memory: ChatMemoryPanelModel {
        state: InstallerViewModel.chat
    }

    implicitWidth: 250
    radius: 16
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    component MemoryCard: Rectangle {
        id: memoryCard

        property string label
        property string symbol
        property color labelColor: UI.muted
        property string body
        property int lines: 4

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 16
        radius: 9
        color: UI.card
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: cardColumn

            anchors.fill: parent
            anchors.margins: 8
            spacing: 5

            RowLayout {
                visible: memoryCard.label !== ""
                spacing: 4
                Icon {
                    symbol: memoryCard.symbol
                    color: memoryCard.labelColor
                    size: 10
                }
                Text {
                    text: memoryCard.label
                    textFormat: Text.PlainText
                    color: memoryCard.labelColor
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
            Text {
                Layout.fillWidth: true
                // Remembered texts come from conversations: shown as plain text, so that markup
                // in them is neither drawn nor fetched.
                text: memoryCard.body
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: memoryCard.lines
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 7

            Icon {
                symbol: panel.memory.inProject ? "folder.badge.gearshape" : "memorychip"
                size: 12
            }
            Text {
                objectName: "memoryTitle"
                Layout.fillWidth: true
                text: panel.memory.title
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ChatGlyphButton {
                objectName: "memorySwitch"
                symbol: panel.memory.memoryEnabled ? "checkmark.circle.fill" : "circle"
                tint: panel.memory.memoryEnabled ? UI.accent : UI.muted
                glyphSize: 15
                help: panel.memory.switchTooltip
                enabled: panel.memory.buttonsEnabled
                onClicked: panel.memory.toggleMemory()
            }
            ChatGlyphButton {
                objectName: "memoryForget"
                symbol: "trash"
                tint: UI.muted
                glyphSize: 13
                help: panel.memory.forgetTooltip
                enabled: panel.memory.forgetEnabled
                onClicked: panel.memory.forget()
            }
        }

        Text {
            objectName: "memorySubtitle"
            Layout.fillWidth: true
            text: panel.memory.subtitle
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        AbstractButton {
            objectName: "memorySummarize"
            visible: panel.memory.inProject
            enabled: panel.memory.buttonsEnabled
            Layout.fillWidth: true
            topPadding: 7
            bottomPadding: 7
            ToolTip.text: qsTr("Save a short summary of this discussion to project memory")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: panel.memory.summarize()
            contentItem: ButtonLabel {
                text: "Summarize chat"
                symbol: "text.badge.checkmark"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: UI.text
                singleLine: true
                opacity: parent.enabled ? 1 : 0.45
            }
            background: Rectangle {
                radius: 9
                color: UI.card
                border.width: 1
                border.color: UI.lineSoft
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 9
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: cards.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: cards

                width: parent.width
                spacing: 8

                MemoryCard {
                    objectName: "memoryBrief"
                    visible: panel.memory.brief !== ""
                    label: "Brief"
                    symbol: "doc.text"
                    body: panel.memory.brief
                    lines: 5
                }
                RepeatedRows {
                    spacing: 8
                    Repeater {
                        objectName: "memoryPinned"
                        model: panel.memory.pinned
                        delegate: MemoryCard {
                            width: parent ? parent.width : 0
                            required property string modelData
                            label: "Pinned"
                            symbol: "pin.fill"
                            labelColor: UI.accent
                            border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.25)
                            body: modelData
                        }
                    }
                }
                RepeatedRows {
                    spacing: 8
                    Repeater {
                        objectName: "memoryLines"
                        model: panel.memory.lines
                        delegate: MemoryCard {
                            width: parent ? parent.width : 0
                            required property string modelData
                            body: modelData
                        }
                    }
                }
                Text {
                    objectName: "memoryEmpty"
                    visible: panel.memory.showsEmptyText
                    textFormat: Text.PlainText
                    text: qsTr("No saved notes yet.")
                    color: UI.muted
                    font.pixelSize: 11
                }
            }
        }
    }
}
