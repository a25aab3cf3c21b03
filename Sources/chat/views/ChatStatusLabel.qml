import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The chat's status at the right end of the header: a green tick when ready, else an accent dot.
// The header gives it a line of its own where it would not read whole beside the title; narrower
// still, it gives up its width before the header's controls do: the text is then cut, and reads
// whole in a tooltip. Its width is worked out here from the whole text, to the next whole point,
// so that a layout that rounds never cuts a status it has room for.
Item {
    id: label

    required property ChatHeaderModel header

    readonly property int spacing: 5

    implicitWidth: statusIcon.width + label.spacing + Math.ceil(statusText.implicitWidth)
        + (installButton.visible ? label.spacing + installButton.implicitWidth : 0)
    implicitHeight: Math.max(statusIcon.height, statusText.implicitHeight, installButton.visible ? installButton.implicitHeight : 0)
    Layout.minimumWidth: statusIcon.width + label.spacing + 40 + (installButton.visible ? label.spacing + installButton.implicitWidth : 0)

    Icon {
        id: statusIcon

        objectName: "chatStatusIcon"
        anchors.verticalCenter: parent.verticalCenter
        symbol: label.header.statusIcon
        color: label.header.statusColorRole === "green" ? UI.green : UI.accent
        size: 12
    }
    Text {
        id: statusText

        objectName: "chatStatusText"
        x: statusIcon.width + label.spacing
        anchors.verticalCenter: parent.verticalCenter
        // A long status is cut rather than pushing the header's controls out of the window.
        width: Math.max(0, Math.min(Math.ceil(implicitWidth),
                                    label.width - x - (installButton.visible ? label.spacing + installButton.implicitWidth : 0)))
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
        id: installButton

        objectName: "chatInstallOpenClaw"
        x: statusText.x + statusText.width + label.spacing
        anchors.verticalCenter: parent.verticalCenter
        visible: label.header.offersOpenClawInstall
        primary: true
        symbol: "arrow.down.circle"
        text: "Install OpenClaw"
        onClicked: label.header.openInstall()
    }
}
