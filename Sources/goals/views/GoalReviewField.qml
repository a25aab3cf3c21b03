import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// A captioned single-line field of the plan review; the caption is also the placeholder.
ColumnLayout {
    id: reviewField

    property string caption
    property string text

    signal edited(string text)

    spacing: 5

    Text {
        text: reviewField.caption
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    GoalTextField {
        objectName: "reviewField"
        Layout.fillWidth: true
        fill: UI.cardSoft
        padding: 9
        placeholderText: reviewField.caption
        text: reviewField.text
        onTextEdited: reviewField.edited(text)
    }
}
