import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The 44-point tile of a model family: its symbol or short title over a tiny caption, in the
// family's colour on a faint fill of it.
Rectangle {
    id: mark

    property string family
    readonly property var style: ModelMarks.familyMark(family)
    readonly property color foreground: UI[style.foreground]

    implicitWidth: 44
    implicitHeight: 44
    radius: 10
    color: Qt.rgba(foreground.r, foreground.g, foreground.b, style.backgroundOpacity)
    border.width: 1
    border.color: Qt.rgba(foreground.r, foreground.g, foreground.b, 0.22)

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 1

        Icon {
            Layout.alignment: Qt.AlignHCenter
            visible: mark.style.symbol.length > 0
            symbol: mark.style.symbol.length > 0 ? mark.style.symbol : "circle"
            color: mark.foreground
            size: 16
        }
        Text {
            Layout.fillWidth: true
            visible: mark.style.symbol.length === 0
            text: mark.style.title
            textFormat: Text.PlainText
            color: mark.foreground
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: mark.style.titlePoints
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(mark.style.titlePoints * 0.7)
        }
        Text {
            Layout.fillWidth: true
            text: mark.style.subtitle
            textFormat: Text.PlainText
            color: mark.foreground
            opacity: 0.85
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 6
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 4
        }
    }
}
