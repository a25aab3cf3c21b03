import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The token usage card: the window menu and a copy button, the total, and requests with the split.
Rectangle {
    id: card

    required property HomeDashboardModel dashboard

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumHeight: 132
    implicitHeight: Math.max(132, column.implicitHeight + 26)
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.22)

    ColumnLayout {
        id: column
        x: 13
        y: 13
        width: parent.width - 26
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                symbol: "chart.bar.xaxis"
                color: UI.accent
                size: 16
            }
            Item { Layout.fillWidth: true }
            DeferredMenuPicker {
                objectName: "usageWindowPicker"
                Layout.preferredWidth: 96
                // The label pads itself clear of the indicator; at this width the control's own
                // padding would leave it no room.
                leftPadding: 0
                rightPadding: 0
                model: card.dashboard.usageWindows
                textRole: "label"
                currentIndex: card.dashboard.usageWindowIndex
                onActivated: index => card.dashboard.chooseUsageWindow(index)
            }
            PlainButton {
                id: copyButton
                objectName: "copyUsageButton"
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: copyTip.text
                onClicked: card.dashboard.state.copyHomeUsageSummary()
                Icon {
                    anchors.centerIn: parent
                    symbol: "doc.on.doc"
                    color: UI.muted
                    size: 12
                }
                FocusRing {
                    shown: copyButton.visualFocus
                    shapeRadius: 4
                }
                HoverTip {
                    id: copyTip
                    text: "Copy token summary"
                    shown: copyButton.hovered
                }
            }
        }
        Text {
            objectName: "usageTotal"
            textFormat: Text.PlainText
            text: card.dashboard.usageTotal
            color: UI.text
            font.pixelSize: 19
            font.weight: Font.DemiBold
        }
        Text {
            text: "Tokens used"
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "usageDetail"
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            verticalAlignment: Text.AlignTop
            textFormat: Text.PlainText
            text: card.dashboard.usageDetail
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
