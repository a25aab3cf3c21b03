import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A column's centred symbol over a short text, for "Add task" and the empty placeholders.
Item {
    id: note

    property string icon
    property string text
    property int textSize: 11

    implicitHeight: stack.implicitHeight
    ColumnLayout {
        id: stack
        anchors.centerIn: parent
        spacing: 6
        Icon { Layout.alignment: Qt.AlignHCenter; symbol: note.icon; size: 18; color: UI.muted }
        Text {
            objectName: "emptyText"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: note.text
            color: UI.muted
            font.pixelSize: note.textSize
            font.weight: Font.DemiBold
        }
    }
}
