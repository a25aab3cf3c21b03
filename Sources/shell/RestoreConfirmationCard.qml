import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The question asked before a recovery point is put back: a warning card with the confirming
// button first. It answers through `answered`.
Rectangle {
    id: card

    property string message
    property string informativeText
    property string confirmButton
    property string cancelButton

    signal answered(bool confirmed)

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 44
    radius: 14
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: parent.width - 44
        spacing: 12

        RowLayout {
            spacing: 10
            Icon {
                symbol: "exclamationmark.triangle.fill"
                color: "#FF9500"
                size: 22
            }
            Text {
                Layout.fillWidth: true
                text: card.message
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
        }
        Text {
            Layout.fillWidth: true
            text: card.informativeText
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            SheetActionButton {
                objectName: "confirmRestore"
                text: card.confirmButton
                primary: true
                onClicked: card.answered(true)
            }
            SheetActionButton {
                objectName: "cancelRestore"
                text: card.cancelButton
                onClicked: card.answered(false)
            }
        }
    }
}
