import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The chat's status at the right end of the header: a green tick when ready, else an accent dot.
// It gives up its width before the header's controls do: the text is then cut, and reads whole in
// a tooltip.
RowLayout {
    id: label

    required property ChatHeaderModel header

    spacing: 5

    Icon {
        objectName: "chatStatusIcon"
        symbol: label.header.statusIcon
        color: label.header.statusColorRole === "green" ? UI.green : UI.accent
        size: 12
    }
    Text {
        id: statusText

        objectName: "chatStatusText"
        // A long status is cut rather than pushing the header's controls out of the window.
        Layout.fillWidth: true
        Layout.minimumWidth: 40
        Layout.maximumWidth: Math.min(240, implicitWidth)
        text: label.header.statusText
        textFormat: Text.PlainText
        color: label.header.statusColorRole === "green" ? UI.green : UI.accent
        font.pixelSize: 12
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
        ToolTip.text: text
        ToolTip.visible: truncated && statusHover.hovered
        ToolTip.delay: 400
        HoverHandler {
            id: statusHover
        }
    }
    CompactChatButton {
        objectName: "chatInstallOpenClaw"
        visible: label.header.offersOpenClawInstall
        primary: true
        symbol: "arrow.down.circle"
        text: "Install OpenClaw"
        onClicked: label.header.openInstall()
    }
}
