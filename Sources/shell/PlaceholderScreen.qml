import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A screen whose feature is not part of this build yet: its title and what it will hold, at the
// top-leading corner of the screen area.
Item {
    property alias screen: texts.screen

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ScreenPlaceholder {
        id: texts
    }

    ColumnLayout {
        id: column

        width: parent.width
        spacing: 8

        Text {
            objectName: "screenTitle"
            text: texts.title
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: texts.summary
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
}
