import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One check of the setup status panel: a green tick or an orange mark, the title, and the value
// cut in the middle so that a long model id keeps its start and end.
RowLayout {
    id: line

    property string title
    property string value
    property bool ok: false

    Layout.fillWidth: true
    spacing: 8

    Item {
        implicitWidth: 16
        implicitHeight: 16
        Icon {
            anchors.centerIn: parent
            symbol: line.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
            color: line.ok ? UI.green : UI.orange
            size: 12
        }
    }
    Text {
        textFormat: Text.PlainText
        text: line.title
        color: UI.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "statusValue"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: line.value
        color: UI.muted
        font.pixelSize: 10
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
}
