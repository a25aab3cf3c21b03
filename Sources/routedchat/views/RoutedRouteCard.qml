import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The route a request takes: the kind the local router chose, its reason, any adjustment, the
// chat model asked for, the model that answered and the usage when known, and the scores.
// `lines` is the card's texts as the screen's rules wrote them; an empty text is a line left out.
Rectangle {
    id: card

    required property var lines

    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: UI.cardSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 10
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                symbol: "cpu"
                color: UI.accent
                size: 11
            }
            Text {
                text: card.lines.heading
                textFormat: Text.PlainText
                color: UI.accent
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: card.lines.routerModel
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
            }
        }
        component Line: Text {
            Layout.fillWidth: true
            visible: text !== ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UI.muted
            font.pixelSize: 10
        }
        Line {
            text: card.lines.explanation
            color: UI.text
            font.pixelSize: 12
        }
        Line {
            objectName: "routeAdjustment"
            text: card.lines.adjustment
        }
        Line {
            text: card.lines.selectedModel
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Line {
            objectName: "routeActualModel"
            text: card.lines.actualModel
            color: card.lines.actualModelMatches ? UI.green : UI.orange
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Line {
            objectName: "routeUsage"
            text: card.lines.usage
        }
        Line {
            objectName: "routeExcerptNote"
            text: card.lines.excerptNote
        }
        Line {
            objectName: "routeScores"
            text: card.lines.scores
        }
    }
}
