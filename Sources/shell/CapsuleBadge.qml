import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A small label with its symbol on a capsule outlined in its colour: the status and route badges of
// the agents, the skill badges, and the channels' badges.
//     CapsuleBadge { label: "Active route"; icon: "arrow.triangle.branch"; tint: UI.green }
Rectangle {
    id: badge

    property string label
    property string icon
    property color tint: UI.muted
    property real outlineOpacity: 0.25
    property int verticalInset: 3

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 2 * verticalInset
    radius: height / 2
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, outlineOpacity)

    RowLayout {
        id: row

        anchors.centerIn: parent
        spacing: 4

        Icon {
            symbol: badge.icon
            color: badge.tint
            size: 10
        }
        Text {
            textFormat: Text.PlainText
            text: badge.label
            color: badge.tint
            font.pixelSize: 10
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }
}
