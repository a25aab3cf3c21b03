import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The image that travels with the next message: its thumbnail (a placeholder when the file is gone
// or is no image this system decodes), its name and a button that detaches it. The file stays.
Rectangle {
    id: preview

    property string path
    // The developer request's image rather than the chat's.
    property bool developer: false

    implicitHeight: row.implicitHeight + 16
    implicitWidth: row.implicitWidth + 16
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 8
        spacing: 10

        Rectangle {
            Layout.preferredWidth: 56
            Layout.preferredHeight: 42
            radius: 8
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
            clip: true

            Image {
                id: thumbnail

                objectName: "imageThumbnail"
                anchors.fill: parent
                anchors.margins: 1
                source: ChatComposerRules.imageUrl(preview.path)
                sourceSize.width: 112
                sourceSize.height: 84
                fillMode: Image.PreserveAspectCrop
                cache: false
                asynchronous: true
                visible: status === Image.Ready
            }
            Icon {
                objectName: "imagePlaceholder"
                anchors.centerIn: parent
                visible: thumbnail.status !== Image.Ready
                symbol: "photo"
                color: UI.muted
                size: 18
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "imageFileName"
                Layout.fillWidth: true
                text: ChatComposerRules.imageFileName(preview.path)
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                text: "Image attached"
                color: UI.muted
                font.pixelSize: 11
            }
        }

        AbstractButton {
            objectName: "removeImageButton"
            implicitWidth: 22
            implicitHeight: 22
            Accessible.name: "Remove image"
            ToolTip.text: "Remove image"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onClicked: InstallerViewModel.chat.removeChatImage(preview.developer)
            contentItem: Icon {
                symbol: "xmark.circle.fill"
                color: UI.muted
                size: 16
            }
            FocusRing {
                shown: parent.visualFocus
                shapeRadius: 4
            }
        }
    }
}
