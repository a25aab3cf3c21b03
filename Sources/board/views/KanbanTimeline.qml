import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Board

// A card's small timeline: when it was made, its automation, the state of its work and its last
// change. The tile passes the card (its stored form), its column, whether it runs now and its
// schedule label.
Rectangle {
    id: timeline

    property var card: ({})
    property string columnID
    property bool running: false
    property string scheduleLabel

    readonly property var items: KanbanBoardRules.timelineItems(card, columnID, running, scheduleLabel)

    implicitWidth: rows.implicitWidth + 16
    implicitHeight: rows.implicitHeight + 16
    radius: 9
    color: Qt.rgba(UI.cardSoft.r, UI.cardSoft.g, UI.cardSoft.b, 0.72)

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.margins: 8
        spacing: 5

        RowLayout {
            spacing: 5
            Layout.fillWidth: true
            Icon { symbol: "timeline.selection"; size: 10; color: UI.muted }
            Text { text: "Timeline"; color: UI.muted; font.pixelSize: 9; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
        }

        RepeatedRows {
            spacing: 5
            Repeater {
                model: timeline.items

                RowLayout {
                    width: parent ? parent.width : 0
                    required property var modelData
                    spacing: 6
                    Layout.fillWidth: true

                    Rectangle { implicitWidth: 5; implicitHeight: 5; radius: 2.5; color: UI[modelData.tint] }
                    Text { textFormat: Text.PlainText; text: modelData.title; color: UI.muted; font.pixelSize: 9; maximumLineCount: 1; elide: Text.ElideRight }
                    // The value takes the rest of the row, so that a long one-shot time is cut, not spilt.
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: modelData.value
                        color: UI.text
                        opacity: 0.82
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
