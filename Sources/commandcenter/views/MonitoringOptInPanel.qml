import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// Shown instead of the dashboard while monitoring is off.
Rectangle {
    id: panel

    signal startRequested()

    color: UI.card
    implicitHeight: card.implicitHeight + 48

    Rectangle {
        id: card
        objectName: "monitoringOptIn"
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        width: Math.min(520, parent.width - 48)
        implicitHeight: column.implicitHeight + 48
        radius: 18
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12
            Icon { symbol: "speedometer"; color: UI.accent; size: 34 }
            Text {
                text: "Resource monitoring is off"
                color: UI.text
                font.pixelSize: 26
                font.bold: true
                font.family: UI.roundedFamily
            }
            Text {
                Layout.fillWidth: true
                text: "Quillmere stays lightweight by default. Start monitoring only when you want live CPU, memory, swap, and heavy-process checks."
                color: UI.muted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            CTAButton {
                objectName: "optInStartMonitoring"
                text: "Start Monitoring"
                primary: true
                onClicked: panel.startRequested()
            }
        }
    }
}
