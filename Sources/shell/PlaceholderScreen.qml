import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A screen whose feature is not part of this build yet: its title and what it will hold.
ColumnLayout {
    id: placeholder

    property alias screen: texts.screen

    spacing: 8

    ScreenPlaceholder {
        id: texts
    }

    Text {
        objectName: "screenTitle"
        text: texts.title
        color: UI.text
        font.pixelSize: 24
        font.weight: Font.Bold
    }
    Text {
        Layout.fillWidth: true
        text: texts.summary
        color: UI.muted
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
