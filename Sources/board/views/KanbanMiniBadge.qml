import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A tile's small capsule: a symbol and a text in one colour role; an empty text reads "None".
//     KanbanMiniBadge { text: "High"; icon: "flag.fill"; tint: "orange" }
Rectangle {
    id: badge

    property string text
    property string icon
    property string tint: "muted"
    readonly property color tintColor: UI[tint]

    implicitWidth: row.implicitWidth + 12
    // Never wider than the row it stands in: a long text is cut instead.
    width: parent ? Math.min(implicitWidth, parent.width) : implicitWidth
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: UI.cardSoft

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        spacing: 4
        Icon { symbol: badge.icon; size: 9; color: badge.tintColor }
        Text {
            objectName: "badgeText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: badge.text.length > 0 ? badge.text : "None"
            color: badge.tintColor
            font.pixelSize: 9
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
