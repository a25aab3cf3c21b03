import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The sign-in plan's usage in a chat header: how much of the first limit window is left, coloured
// as it runs low; pressing it asks OpenClaw again. Absent outside OpenAI sign-in.
AbstractButton {
    id: pill

    property OAuthUsagePillModel usage: OAuthUsagePillModel {
        state: InstallerViewModel.models
    }
    readonly property color tone: usage.tone === OAuthUsagePillModel.Red ? UI.red
                                : usage.tone === OAuthUsagePillModel.Orange ? UI.orange
                                : usage.tone === OAuthUsagePillModel.Accent ? UI.accent : UI.muted

    visible: usage.shown
    enabled: !usage.loading
    leftPadding: 11
    rightPadding: 11
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: usage.label
    ToolTip.text: usage.help
    ToolTip.visible: hovered
    ToolTip.delay: 500
    onClicked: usage.refresh()

    contentItem: RowLayout {
        spacing: 8
        WaitingIndicator {
            visible: pill.usage.loading
            running: visible
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
        }
        Icon {
            visible: !pill.usage.loading
            symbol: "gauge.with.dots.needle.bottom.50percent"
            color: pill.usage.noWindows ? UI.muted : UI.text
            size: 11
        }
        Text {
            objectName: "pillLabel"
            text: pill.usage.label
            textFormat: Text.PlainText
            color: pill.usage.noWindows ? UI.muted : UI.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }
    background: Rectangle {
        radius: height / 2
        color: UI.cardSoft
        border.width: 1
        border.color: Qt.rgba(pill.tone.r, pill.tone.g, pill.tone.b, pill.usage.noWindows ? 0.45 : 0.9)
    }
    FocusRing {
        shown: pill.visualFocus
        shapeRadius: pill.height / 2
    }
}
