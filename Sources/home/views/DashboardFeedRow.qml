import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// One line of the recent activity: icon, source and detail, and the text in two lines at most.
// The text holds the rest above and before it, placed by hand: the feed has many lines.
Text {
    id: feedRow

    required property string source
    required property string detail
    required property string icon
    required property string tint

    Layout.fillWidth: true
    // The icon's frame and the gap after it; the source line and the gap under it.
    leftPadding: 14 + 8
    topPadding: sourceText.implicitHeight + 2
    textFormat: Text.PlainText
    color: UI.text
    font.pixelSize: 12
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight

    Icon {
        y: 2
        width: 14
        height: 11
        symbol: feedRow.icon
        color: UI[feedRow.tint]
        size: 11
    }
    Text {
        id: sourceText
        x: 14 + 8
        textFormat: Text.PlainText
        text: feedRow.source
        color: UI[feedRow.tint]
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
    Text {
        x: sourceText.x + sourceText.implicitWidth + 6
        textFormat: Text.PlainText
        text: feedRow.detail
        color: UI.muted
        font.pixelSize: 10
    }
}
