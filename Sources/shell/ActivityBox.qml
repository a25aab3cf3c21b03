import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// The "Activity" area of a screen: a log in a monospaced, scrolling box of bounded height. The log
// is a text, or a text property of an object that the box follows (which keeps a long log out of
// the script engine):
//     ActivityBox { source: InstallerViewModel.agents; field: "agentLogs"; maximumHeight: 110 }
//     ActivityBox { text: updateLog; showsScrollBar: true }
//     ActivityBox { title: "Live log"; placeholder: "Nothing yet."; minimumHeight: 110 }
// The log is drawn as rows of lines, only those in view, so a line appended to a long log costs
// what it costs to a short one. The box shows the start of the log when it appears and follows
// its end on every change after that.
ColumnLayout {
    id: activity

    // The whole log, its lines separated by line breaks; unused while `source` is set.
    property string text
    property QtObject source: null
    property string field
    property string title: "Activity"
    // Shown in the box while the log has no line.
    property string placeholder
    property real minimumHeight: 0
    property real maximumHeight: 110
    property bool showsScrollBar: false
    readonly property int lineCount: lines.count

    spacing: 8

    Text {
        textFormat: Text.PlainText
        text: activity.title
        color: UI.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(activity.minimumHeight,
                                         Math.min(activity.maximumHeight, list.contentHeight + list.topMargin + list.bottomMargin + 2))
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        Text {
            objectName: "activityPlaceholder"
            anchors.fill: parent
            padding: 12
            visible: lines.count === 0 && activity.placeholder !== ""
            text: activity.placeholder
            textFormat: Text.PlainText
            color: UI.text
            font.family: "monospace"
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        ListView {
            id: list

            property bool followsEnd: false

            // Down to the last line and the margin under it, which positioning at the end leaves out.
            // Laid out first, so that a new last line is made beside those in view rather than all
            // of them made again around it.
            function showEnd() {
                forceLayout();
                positionViewAtEnd();
                contentY = Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height);
            }

            objectName: "activityLines"
            anchors.fill: parent
            anchors.margins: 1
            topMargin: 11
            bottomMargin: 11
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: ActivityLogLines {
                id: lines

                source: activity.source
                field: activity.field
            }
            ScrollBar.vertical: ScrollBar {
                policy: activity.showsScrollBar ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }
            delegate: Text {
                required property string line

                width: list.width
                leftPadding: 11
                rightPadding: 11
                text: line
                textFormat: Text.PlainText
                color: UI.text
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            Component.onCompleted: followsEnd = true

            Binding {
                target: lines
                property: "text"
                value: activity.text
                when: activity.source === null
            }
            Connections {
                target: lines
                enabled: list.followsEnd

                function onTextChanged() {
                    list.showEnd();
                }
            }
            // The end is taken again when the box grows, as the first lines fill it.
            Connections {
                target: list
                enabled: list.followsEnd

                function onHeightChanged() {
                    list.showEnd();
                }
            }
        }
    }
}
