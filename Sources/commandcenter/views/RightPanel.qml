import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// The logs and resources panel: its header with the tab picker, the log and monitoring controls,
// and the chosen tab.
ColumnLayout {
    id: panel

    required property CommandCenterScreenModel screen
    readonly property CommandCenterViewModel vm: screen.viewModel

    spacing: 0

    component HeaderButton: AbstractButton {
        id: headerButton
        property string symbol
        Accessible.name: text
        implicitWidth: headerRow.implicitWidth
        implicitHeight: headerRow.implicitHeight
        contentItem: Item {
            RowLayout {
                id: headerRow
                spacing: 4
                Icon { symbol: headerButton.symbol; color: UI.muted; size: 11 }
                Text { textFormat: Text.PlainText; text: headerButton.text; color: UI.muted; font.pixelSize: 11 }
            }
        }
        FocusRing {
            shown: headerButton.visualFocus
            shapeRadius: 4
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 16
        color: UI.cardSoft
        RowLayout {
            id: header
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            SegmentedPicker {
                objectName: "rightTabPicker"
                Layout.preferredWidth: 220
                label: "View"
                model: panel.screen.rightTabs
                currentIndex: panel.screen.rightIndex
                onActivated: index => panel.screen.selectRightTab(index)
            }
            Item { Layout.fillWidth: true }
            RowLayout {
                spacing: 12
                HeaderButton { text: "Copy"; symbol: "doc.on.doc"; onClicked: panel.vm.copyLogsToClipboard() }
                HeaderButton { objectName: "clearLogs"; text: "Clear"; symbol: "trash"; onClicked: panel.vm.gatewayLogs.clear() }
                CTAButton {
                    objectName: "monitoringToggle"
                    text: panel.vm.isMonitoring ? "Stop Monitoring" : "Start Monitoring"
                    primary: panel.vm.isMonitoring
                    onClicked: panel.screen.toggleMonitoring()
                }
            }
        }
    }
    StackLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        currentIndex: panel.screen.rightContentIndex

        Rectangle {
            color: UI.card
            ListView {
                id: logList
                objectName: "logList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: panel.vm.gatewayLogs
                delegate: LogRow { width: logList.width }
                ScrollBar.vertical: ScrollBar {}
                // Opening the tab or resizing the panel shows the newest line.
                onVisibleChanged: if (visible && panel.vm.autoScroll) positionViewAtEnd()
                onHeightChanged: if (panel.vm.autoScroll) positionViewAtEnd()
                // Follows the newest entry, not the count: at the log's cap a new line leaves the
                // count unchanged.
                Connections {
                    target: panel.vm.gatewayLogs
                    function onNewestIdChanged() {
                        if (panel.vm.autoScroll)
                            Qt.callLater(logList.positionViewAtEnd)
                    }
                }
            }
        }
        ScrollView {
            id: resourcesScroll
            objectName: "resourcesScroll"
            clip: true
            contentWidth: availableWidth
            background: Rectangle { color: UI.card }
            Item {
                implicitWidth: resourcesScroll.availableWidth
                implicitHeight: dashboard.implicitHeight + 24
                ResourcesPanel {
                    id: dashboard
                    x: 12
                    y: 12
                    width: resourcesScroll.availableWidth - 24
                    screen: panel.screen
                }
            }
        }
        MonitoringOptInPanel {
            onStartRequested: panel.vm.startMonitoring()
        }
    }
}
