import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A tappable row with an accent icon, title and detail, and a chevron. Also the next best
// action's checklist row: its own tint, a wider icon frame and an arrow. Its texts and icons are
// placed by hand, without layouts: Home holds many rows.
PlainButton {
    id: row

    property string title
    property string detail
    property string symbol
    property color tint: UI.accent
    property int iconFrame: 20
    property string trailingSymbol: "chevron.right"

    // Between the edges and the texts: the icon's frame and the chevron, each with its gaps.
    readonly property real leftPadding: 10 + iconFrame + 10
    readonly property real rightPadding: 10 + 11 + 10

    Layout.fillWidth: true
    implicitWidth: leftPadding + Math.max(titleText.implicitWidth, detailText.implicitWidth) + rightPadding
    implicitHeight: 10 + titleText.implicitHeight + 2 + detailText.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: UI.card
    }
    Text {
        id: titleText
        x: row.leftPadding
        y: 10
        width: row.width - row.leftPadding - row.rightPadding
        textFormat: Text.PlainText
        text: row.title
        color: UI.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    Text {
        id: detailText
        x: row.leftPadding
        y: row.height - 10 - height
        width: row.width - row.leftPadding - row.rightPadding
        textFormat: Text.PlainText
        text: row.detail
        color: UI.muted
        font.pixelSize: 10
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Icon {
        x: 10
        width: row.iconFrame
        height: 15
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.symbol
        color: row.tint
        size: 15
    }
    Icon {
        x: row.width - 10 - width
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.trailingSymbol
        color: UI.muted
        size: 11
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 9
    }
}
