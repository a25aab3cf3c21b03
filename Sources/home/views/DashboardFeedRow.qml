import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// One line of the recent activity: icon, source and detail, and the text in two lines at most.
RowLayout {
    id: feedRow

    required property string source
    required property string text
    required property string detail
    required property string icon
    required property string tint

    Layout.fillWidth: true
    spacing: 8

    Icon {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        Layout.preferredWidth: 14
        symbol: feedRow.icon
        color: UI[feedRow.tint]
        size: 11
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: feedRow.source
                color: UI[feedRow.tint]
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                text: feedRow.detail
                color: UI.muted
                font.pixelSize: 10
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: feedRow.text
            color: UI.text
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
