import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// One label-and-value line.
RowLayout {
    property string label
    property string value

    Layout.fillWidth: true
    Text { textFormat: Text.PlainText; text: label; color: UI.muted; font.pixelSize: 11 }
    Item { Layout.fillWidth: true }
    Text { textFormat: Text.PlainText; text: value; color: UI.text; font.pixelSize: 11; font.weight: Font.Medium; elide: Text.ElideRight }
}
