import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One component's installed version against its target, with its state on the right.
RowLayout {
    id: row

    required property string name
    required property string installed
    required property string target
    required property bool installedKnown
    required property string installedLine
    required property string installedTint
    required property string symbol
    required property string tint
    required property real tintOpacity
    required property string status

    spacing: 10

    Text {
        Layout.preferredWidth: 92
        Layout.alignment: Qt.AlignTop
        textFormat: Text.PlainText
        text: row.name
        color: UI.text
        font.weight: Font.DemiBold
        font.pixelSize: 13
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "versionInstalled"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: row.installedLine
            color: UI[row.installedTint]
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: "Target: " + row.target
            color: UI.muted
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignTop
        spacing: 5
        opacity: row.tintOpacity
        Icon {
            symbol: row.symbol
            color: UI[row.tint]
            size: 13
        }
        Text {
            objectName: "versionStatus"
            textFormat: Text.PlainText
            text: row.status
            color: UI[row.tint]
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
