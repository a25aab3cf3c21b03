import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The approved plan while it is worked: the current step, the progress, the deliverable and
// whether it is on disk, and every step's state, findings and turns.
ColumnLayout {
    id: display

    required property GoalCenterScreenModel screen

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "executionKicker"
                textFormat: Text.PlainText
                text: display.screen.executionKicker
                color: UI.accent
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "executionTitle"
                Layout.fillWidth: true
                text: display.screen.executionTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: UI.text
                font.family: UI.roundedFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Text {
                objectName: "executionDetail"
                Layout.fillWidth: true
                visible: text !== ""
                text: display.screen.executionDetail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: UI.muted
                font.pixelSize: 11
            }
        }
        Text {
            objectName: "executionCount"
            textFormat: Text.PlainText
            text: display.screen.executionCount
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    ProgressBar {
        objectName: "executionProgress"
        Layout.fillWidth: true
        from: 0
        to: display.screen.progressTotal
        value: display.screen.progressValue
        palette.dark: UI.accent
        palette.midlight: UI.lineSoft
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ButtonLabel {
            text: display.screen.outputType
            symbol: "shippingbox"
            color: UI.muted
            font.pixelSize: 10
        }
        Text { text: "·"; color: UI.muted; font.pixelSize: 10 }
        Text {
            text: display.screen.outputFormat
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
        }
        Text { text: "·"; color: UI.muted; font.pixelSize: 10 }
        Text {
            id: location

            objectName: "outputLocation"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: display.screen.outputLocation
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: UI.muted
            font.pixelSize: 10
            HoverHandler { id: locationHover }
            ToolTip.text: text
            ToolTip.visible: locationHover.hovered && text !== ""
            ToolTip.delay: 500
        }
        ButtonLabel {
            objectName: "outputBadge"
            visible: display.screen.outputBadgeText !== ""
            text: display.screen.outputBadgeText
            symbol: display.screen.outputBadgeSymbol
            color: display.screen.outputBadgeText !== "" ? UI[display.screen.outputBadgeColor] : UI.muted
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        CompactChatButton {
            objectName: "revealOutputButton"
            enabled: display.screen.revealEnabled
            text: ThisSystem.isMacOS ? "Reveal in Finder" : "Show in File Manager"
            symbol: "folder"
            onClicked: display.screen.revealOutput()
        }
    }
    RepeatedRows {
        spacing: 12
        Repeater {
            objectName: "executionStepRows"
            model: display.screen.executionSteps
            delegate: RowLayout {
                id: stepRow
                width: parent ? parent.width : 0

                required property var modelData

                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 10
                Icon {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 18
                    symbol: stepRow.modelData.symbol
                    color: UI[stepRow.modelData.color]
                    size: 14
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        objectName: "executionStepTitle"
                        Layout.fillWidth: true
                        text: stepRow.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: stepRow.modelData.pending ? UI.muted : UI.text
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: stepRow.modelData.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: UI.muted
                        font.pixelSize: 10
                    }
                    Text {
                        objectName: "executionStepEvidence"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: stepRow.modelData.evidence
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: UI[stepRow.modelData.color]
                        font.family: "monospace"
                        font.pixelSize: 9
                    }
                }
                Text {
                    objectName: "executionStepTurns"
                    Layout.alignment: Qt.AlignTop
                    visible: text !== ""
                    textFormat: Text.PlainText
                    text: stepRow.modelData.turns
                    color: UI.muted
                    font.pixelSize: 9
                }
            }
        }
    }
}
