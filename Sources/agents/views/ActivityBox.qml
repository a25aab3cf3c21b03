import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// The "Activity" area of a screen: its log in a monospaced, scrolling box of bounded height.
//     ActivityBox { text: InstallerViewModel.agentLogs; maximumHeight: 110 }
ColumnLayout {
    id: activity

    property string text
    property real maximumHeight: 110
    property bool showsScrollBar: false

    spacing: 8

    Text {
        text: "Activity"
        color: UI.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(activity.maximumHeight, log.implicitHeight + 24)
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        ScrollView {
            id: scroll

            anchors.fill: parent
            anchors.margins: 1
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: activity.showsScrollBar ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

            Text {
                id: log

                objectName: "activityText"
                width: scroll.availableWidth
                padding: 11
                text: activity.text
                color: UI.text
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
