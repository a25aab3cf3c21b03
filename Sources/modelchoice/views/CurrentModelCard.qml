import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// What OpenClaw runs now, what is selected for each backend and what LM Studio has loaded, with
// the reminder that a selection takes effect only when applied.
Rectangle {
    id: card

    required property ModelsScreenModel screen

    implicitHeight: column.implicitHeight + 32
    implicitWidth: 380
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Text {
            text: "Current configuration"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        RepeatedRows {
            spacing: 8
            Repeater {
                model: card.screen.currentRows

                delegate: ModelConfigRow {
                    width: parent ? parent.width : 0
                    required property var modelData

                    Layout.fillWidth: true
                    title: modelData.title
                    subtitle: modelData.subtitle
                    icon: modelData.icon
                    status: modelData.status
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: "Changes are applied only when you click Apply selected model."
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
}
