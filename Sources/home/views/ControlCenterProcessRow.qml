import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// One heavy process: pid, CPU and memory in aligned columns, the command cut to one line, "Kill".
Rectangle {
    id: row

    required property var modelData
    // False while another control centre action runs.
    property bool actionsEnabled: true
    signal killRequested(int pid)

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 12
    radius: 8
    color: UI.card

    component Figure: Text {
        color: UI.muted
        font.pixelSize: 11
        font.family: "monospace"
        elide: Text.ElideRight
    }

    RowLayout {
        id: line
        x: 8
        y: 6
        width: parent.width - 16
        spacing: 8
        Figure { Layout.preferredWidth: 58; text: row.modelData.pidText }
        Figure { Layout.preferredWidth: 56; text: row.modelData.cpu }
        Figure { Layout.preferredWidth: 82; text: row.modelData.memory }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: row.modelData.command
            color: UI.text
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        CTAButton {
            objectName: "killButton"
            text: "Kill"
            enabled: row.actionsEnabled
            onClicked: row.killRequested(row.modelData.pid)
        }
    }
}
