import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One route's model: its caption above a pop-up of "Choose model" and the listed models. A stored
// id no row holds shows no row chosen and is kept until the user picks one.
ColumnLayout {
    id: picker

    property string caption
    // {label, id} rows, "Choose model" first.
    property var rows: []
    // The row of the stored choice, -1 when none holds it.
    property int currentIndex: -1

    signal chosen(string id)

    spacing: 4

    Text {
        textFormat: Text.PlainText
        text: picker.caption
        color: UI.muted
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    MenuPicker {
        objectName: "modelPickerMenu"
        Layout.fillWidth: true
        model: picker.rows
        textRole: "label"
        currentIndex: picker.currentIndex
        displayText: currentIndex < 0 ? "" : currentText
        Accessible.name: picker.caption
        onActivated: index => picker.chosen(picker.rows[index].id)
    }
}
