import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// Whether the chosen runtime and model can carry a goal, with the recommended local model one click
// away in local mode.
RowLayout {
    required property GoalCenterScreenModel screen

    spacing: 12

    GoalIconTile {
        objectName: "readinessIcon"
        symbol: screen.readinessSymbol
        tint: UI[screen.readinessColor]
        radius: 17
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "readinessTitle"
            Layout.fillWidth: true
            text: screen.readinessTitle
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "readinessDetail"
            Layout.fillWidth: true
            text: screen.readinessDetail
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
    CompactChatButton {
        objectName: "useRecommendedModelButton"
        visible: screen.showsRecommendation
        enabled: screen.recommendationEnabled
        primary: screen.recommendationPrimary
        text: screen.recommendationLabel
        symbol: "wand.and.stars"
        onClicked: screen.useRecommendation()
    }
}
