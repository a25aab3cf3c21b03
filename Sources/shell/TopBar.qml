import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The strip above every screen: the sidebar toggle, the brand and version, the backend pill, the
// appearance switch and the backend switch with its status line. Part of the window's first
// screen: plain Qt Quick and the kit's plain buttons, nothing of the controls library.
Rectangle {
    id: bar

    // Whether the sidebar is shown, and the colour scheme; the bar asks its owner to change them.
    property bool sidebarVisible: true
    property string appearance: "dark"

    signal sidebarToggled()
    signal appearanceChosen(string appearance)

    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    TopBarModel {
        id: topBar
        state: InstallerViewModel
    }

    component Segment: PlainButton {
        id: segment

        property bool selected
        property string symbol

        Layout.fillWidth: true
        implicitHeight: 24
        implicitWidth: Math.max(24, label.implicitWidth + 16)
        // The focus ring is the segment's own border, inside it: its neighbours stand close by.
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: segment.selected ? UI.accent : UI.cardSoft
            opacity: segment.enabled ? 1 : 0.5
            border.width: segment.visualFocus ? 2 : 0
            border.color: segment.selected ? "white" : UI.accent
        }
        // A segment shows its icon or its text: one item, the text holding the icon.
        Text {
            id: label
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: segment.symbol.length > 0 ? "" : segment.text
            textFormat: Text.PlainText
            color: segment.selected ? "white" : UI.text
            font.pixelSize: 11
            font.weight: Font.DemiBold

            Icon {
                anchors.centerIn: parent
                visible: segment.symbol.length > 0
                symbol: segment.symbol.length > 0 ? segment.symbol : "circle"
                size: 12
                color: segment.selected ? "white" : UI.text
            }
        }
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        PlainButton {
            id: sidebarToggle

            objectName: "sidebarToggle"
            implicitWidth: 28
            implicitHeight: 28
            Accessible.name: tip.text
            onClicked: bar.sidebarToggled()

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                FocusRing {
                    shown: sidebarToggle.visualFocus
                    shapeRadius: 8
                }
            }
            Icon {
                anchors.centerIn: parent
                symbol: "sidebar.left"
                size: 14
            }
            HoverTip {
                id: tip
                text: bar.sidebarVisible ? "Hide navigation" : "Show navigation"
                shown: sidebarToggle.hovered
            }
        }
        BrandLogoView {
            size: 20
        }
        ColumnLayout {
            spacing: 1
            Text {
                text: "Quillmere"
                color: UI.text
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                text: topBar.versionLine
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
            }
        }
        Rectangle {
            implicitWidth: pill.implicitWidth + 16
            implicitHeight: pill.implicitHeight + 8
            radius: height / 2
            color: UI.cardSoft
            Text {
                id: pill
                anchors.centerIn: parent
                text: topBar.pillText
                textFormat: Text.PlainText
                color: topBar.pillIsLocal ? "#34C759" : UI.accent
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        Item {
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 10

            // The tip belongs to the switch as a whole: a pointer anywhere over it shows it.
            Item {
                objectName: "appearanceSwitch"
                Layout.preferredWidth: 82
                Layout.maximumWidth: 82
                Layout.alignment: Qt.AlignTop
                implicitWidth: segments.implicitWidth
                implicitHeight: segments.implicitHeight

                HoverHandler {
                    id: appearanceHover
                }
                RowLayout {
                    id: segments
                    anchors.fill: parent
                    spacing: 2
                    Segment {
                        symbol: "moon.fill"
                        selected: bar.appearance !== "light"
                        onClicked: bar.appearanceChosen("dark")
                    }
                    Segment {
                        symbol: "sun.max.fill"
                        selected: bar.appearance === "light"
                        onClicked: bar.appearanceChosen("light")
                    }
                }
                HoverTip {
                    text: "Switch appearance"
                    shown: appearanceHover.hovered
                    delay: 600
                }
            }
            ColumnLayout {
                spacing: 4
                RowLayout {
                    objectName: "backendSwitch"
                    Layout.preferredWidth: 270
                    Layout.maximumWidth: 270
                    Layout.alignment: Qt.AlignRight
                    spacing: 2
                    enabled: topBar.switchEnabled
                    Repeater {
                        model: ["Cloud LLM", "OAuth LLM", "Local LLM"]
                        Segment {
                            required property int index
                            required property string modelData
                            text: modelData
                            selected: index === topBar.mode
                            onClicked: topBar.chooseBackend(index)
                        }
                    }
                }
                Text {
                    objectName: "switchStatus"
                    Layout.alignment: Qt.AlignRight
                    visible: topBar.statusShown
                    text: topBar.statusText
                    textFormat: Text.PlainText
                    color: topBar.statusTone === TopBarModel.Success ? "#34C759"
                         : topBar.statusTone === TopBarModel.Failure ? "#FF3B30" : UI.accent
                    font.pixelSize: 10
                }
            }
        }
    }
}
