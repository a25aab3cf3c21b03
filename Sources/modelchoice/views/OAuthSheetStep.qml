import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// One numbered step of the sign-in sheet: the number on a tinted circle beside its title and
// detail.
RowLayout {
    id: step

    property int number
    property string title
    property string detail

    spacing: 10

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 22
        implicitHeight: 22
        radius: 11
        color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.18)
        Text {
            anchors.centerIn: parent
            text: step.number
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            text: step.title
            textFormat: Text.PlainText
            color: UI.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: step.detail
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
}
