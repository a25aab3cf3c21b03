import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// "Clear this goal?": the one confirmation of the goal screen.
Rectangle {
    id: dialog

    required property GoalCenterScreenModel screen

    signal dismissed

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 40
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Text {
            text: "Clear this goal?"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "This removes the durable objective from this OpenClaw session. Discussion messages are kept."
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            CompactChatButton {
                objectName: "cancelClearButton"
                text: "Cancel"
                onClicked: dialog.dismissed()
            }
            CTAButton {
                objectName: "confirmClearButton"
                text: "Clear Goal"
                labelColor: UI.red
                onClicked: dialog.screen.confirmClear()
            }
        }
    }
}
