import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The image attached to a message, fitted into 280 by 180 points, with its file name below. A
// file that is gone or is no image leaves only the name.
ColumnLayout {
    id: block

    required property string path
    // The file's address when it holds a readable image, else empty (only the name shows).
    required property url source
    // A small file decodes at once; a larger one on a worker, so the window never waits for it.
    property bool loadsAtOnce: false

    spacing: 6

    Image {
        id: picture

        objectName: "messageImage"
        readonly property real fit: Math.min(1, 280 / Math.max(1, implicitWidth), 180 / Math.max(1, implicitHeight))

        visible: status === Image.Ready
        Layout.preferredWidth: visible ? implicitWidth * fit : 0
        Layout.preferredHeight: visible ? implicitHeight * fit : 0
        source: block.source
        asynchronous: !block.loadsAtOnce
        cache: false
        fillMode: Image.PreserveAspectFit
        // Decoded no larger than twice the shown size, so a huge photo costs little memory.
        sourceSize.width: 560
        sourceSize.height: 360

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: UI.lineSoft
        }
    }

    RowLayout {
        spacing: 4

        Icon {
            symbol: "photo"
            color: UI.muted
            size: 10
        }
        Text {
            objectName: "imageFileName"
            text: block.path.substring(block.path.lastIndexOf("/") + 1)
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}
