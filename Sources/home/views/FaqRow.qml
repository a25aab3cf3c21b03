import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One question with its answer, always both shown; nothing here reacts to a click.
Rectangle {
    id: row

    property string question
    property string answer

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        RowLayout {
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignTop
                symbol: "questionmark.circle.fill"
                color: UI.text
                size: 13
            }
            Text {
                Layout.maximumWidth: column.width - 19
                textFormat: Text.PlainText
                text: row.question
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: row.answer
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
