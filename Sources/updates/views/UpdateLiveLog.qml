import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// The shared log under its caption, as the Updates screen shows it while a check or update runs.
ColumnLayout {
    id: live

    property string text

    spacing: 8

    Text {
        text: "Live log"
        color: UI.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    ActivityBox {
        objectName: "liveLog"
        Layout.fillWidth: true
        text: live.text
        maximumHeight: 160
    }
}
