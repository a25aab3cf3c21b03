import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The Telegram card's one-line summary of its two setup steps.
Rectangle {
    id: strip

    property var steps: []

    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Repeater {
            model: strip.steps
            delegate: CapsuleBadge {
                required property var modelData
                objectName: "step_" + modelData.label
                label: modelData.label
                icon: modelData.icon
                tint: UI[modelData.tint]
            }
        }
        Text {
            Layout.fillWidth: true
            text: "Send /start to the bot, then approve the pairing code in Quillmere."
            color: UI.muted
            font.pixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
