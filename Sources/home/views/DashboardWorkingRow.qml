import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A "Working now" row: green when healthy, the value shortened in the middle, a status mark. Its
// texts and icons are placed by hand, without layouts: Home holds many rows.
PlainButton {
    id: row

    property string title
    property string value
    property string symbol
    property bool healthy

    // The value takes what the icon, the title and the mark leave, each with its gap.
    readonly property real leftPadding: 9 + 18 + 9 + titleText.implicitWidth + 9
    readonly property real rightPadding: 9 + 12 + 9

    Layout.fillWidth: true
    implicitHeight: Math.max(13, titleText.implicitHeight, valueText.implicitHeight) + 18

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: UI.card
    }
    Text {
        id: valueText
        x: row.leftPadding
        y: 9
        width: row.width - row.leftPadding - row.rightPadding
        height: row.height - 18
        objectName: "workingValue"
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: row.value
        color: UI.muted
        font.pixelSize: 10
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
    Text {
        id: titleText
        x: 9 + 18 + 9
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: row.title
        color: UI.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    Icon {
        x: 9
        width: 18
        height: 13
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.symbol
        color: row.healthy ? UI.green : UI.orange
        size: 13
    }
    Icon {
        x: row.width - 9 - width
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.healthy ? "checkmark.circle.fill" : "circle.dashed"
        color: row.healthy ? UI.green : UI.muted
        size: 12
    }
    FocusRing {
        shown: row.visualFocus
        shapeRadius: 9
    }
}
