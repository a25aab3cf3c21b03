import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// One entry of the project folder: its kind, name and path in the project, Open and Reveal.
Rectangle {
    id: row

    required property DeveloperScreenModel workspace
    required property string name
    required property string relativePath
    required property string path
    required property bool isDirectory

    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Icon {
            Layout.preferredWidth: 22
            symbol: row.isDirectory ? "folder.fill" : "doc.text"
            color: row.isDirectory ? UI.blue : UI.muted
            size: 15
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: row.relativePath
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        CompactChatButton {
            objectName: "openFileButton"
            text: "Open"
            onClicked: row.workspace.openItem(row.path)
        }
        CompactChatButton {
            objectName: "revealFileButton"
            text: "Reveal"
            onClicked: row.workspace.reveal(row.path)
        }
    }
}
