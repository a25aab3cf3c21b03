import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The navigation panel: the level switch, the entries of the chosen level by section, and the
// OpenClaw version and machine cards at its foot. Part of the window's first screen: plain Qt Quick
// and the kit's plain buttons, nothing of the controls library.
Rectangle {
    id: panel

    implicitWidth: 240
    radius: 14
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    AdvancedNavigationPreference {
        id: level
    }
    SidebarModel {
        id: entries
        state: InstallerViewModel
        advanced: level.value
    }

    component Card: Rectangle {
        default property alias content: column.data
        property alias spacing: column.spacing
        property int padding: 12

        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 2 * padding
        radius: padding
        color: UI.cardSoft
        ColumnLayout {
            id: column
            x: parent.padding
            y: parent.padding
            width: parent.width - 2 * parent.padding
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Text {
            Layout.bottomMargin: 4
            text: "NAVIGATION"
            color: UI.muted
            font.family: UI.roundedFamily
            font.pixelSize: 10
            font.bold: true
        }
        RowLayout {
            spacing: 4
            Accessible.name: "Navigation level"
            PlainPresetPillButton {
                objectName: "essentialsLevel"
                text: "Essentials"
                selected: !entries.advanced
                onClicked: level.value = false
            }
            PlainPresetPillButton {
                objectName: "advancedLevel"
                text: "Advanced"
                selected: entries.advanced
                onClicked: level.value = true
            }
        }
        // Sixteen entries at most: all of them exist at once, so that none is built while scrolling.
        Flickable {
            id: entriesView

            objectName: "sidebarEntries"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 2
            clip: true
            contentHeight: entryColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            // Scrolls the list so that `entry` shows whole: Tab may reach one below the fold.
            function reveal(entry) {
                const top = entry.mapToItem(entryColumn, 0, 0).y
                if (top < contentY)
                    contentY = top
                else if (top + entry.height > contentY + height)
                    contentY = Math.min(contentHeight - height, top + entry.height - height)
            }

            ColumnLayout {
                id: entryColumn
                width: parent.width
                spacing: 7

                RepeatedRows {
                    spacing: 7
                    Repeater {
                        model: entries
                        // One button per entry, its section's title above the first of a section:
                        // sixteen rows of layouts, or of items nested for their placing, cost the
                        // window's first screen more than anything else the panel draws.
                        delegate: PlainButton {
                            id: entryButton

                            required property int index
                            required property string title
                            // The row itself, for its icon's name.
                            required property var model
                            required property string section
                            required property bool startsSection
                            required property bool active
                            // The section's title and the gap under it stand above the entry.
                            readonly property real topInset: startsSection ? sectionTitle.height + 7 : 0

                            objectName: "sidebarEntry:" + title
                            text: title
                            width: parent ? parent.width : 0
                            implicitHeight: topInset + Math.max(14, entryTitle.implicitHeight) + 18
                            // Return and Enter open the focused entry as Space does.
                            onClicked: entries.activate(index)
                            onVisualFocusChanged: if (visualFocus) entriesView.reveal(entryButton)

                            Text {
                                id: sectionTitle
                                visible: entryButton.startsSection
                                topPadding: 7
                                leftPadding: 4
                                text: entryButton.section.toUpperCase()
                                textFormat: Text.PlainText
                                color: UI.muted
                                font.pixelSize: 9
                                font.weight: Font.DemiBold
                            }
                            // The focus ring is the entry's own border, inside it: the list clips
                            // at its sides.
                            Rectangle {
                                y: entryButton.topInset
                                width: entryButton.width
                                height: entryButton.height - entryButton.topInset
                                radius: 9
                                color: entryButton.active ? UI.accent : UI.cardSoft
                                border.width: entryButton.visualFocus ? 2 : 0
                                border.color: entryButton.active ? "white" : UI.accent
                            }
                            Text {
                                id: entryTitle
                                x: 10
                                y: entryButton.topInset + 9
                                width: entryButton.width - 10
                                height: entryButton.height - y - 9
                                leftPadding: 24
                                verticalAlignment: Text.AlignVCenter
                                text: entryButton.title
                                textFormat: Text.PlainText
                                color: entryButton.active ? "white" : UI.text
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 16
                                    height: 14
                                    symbol: entryButton.model.icon
                                    size: 14
                                    color: entryButton.active ? "white" : UI.text
                                }
                            }
                        }
                    }
                }
            }
        }
        Card {
            spacing: 8
            border.width: 1
            border.color: UI.lineSoft
            RowLayout {
                Text {
                    Layout.fillWidth: true
                    text: "OPENCLAW VERSION"
                    color: UI.muted
                    font.family: UI.roundedFamily
                    font.pixelSize: 10
                    font.bold: true
                }
                Rectangle {
                    objectName: "versionDot"
                    implicitWidth: 11
                    implicitHeight: 11
                    radius: 5.5
                    color: entries.versionMissing ? "#FF3B30" : "#34C759"
                }
            }
            Text {
                Layout.fillWidth: true
                objectName: "versionLabel"
                text: entries.versionLabel
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
            }
        }
        Card {
            padding: 10
            spacing: 4
            Text {
                text: "Machine"
                color: UI.muted
                font.pixelSize: 11
            }
            Text {
                Layout.fillWidth: true
                text: InstallerViewModel.localModels.chip
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                text: InstallerViewModel.localModels.ram
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
            }
            Rectangle {
                visible: InstallerViewModel.install.machineDetails.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 3
                Layout.bottomMargin: 3
                implicitHeight: 1
                color: UI.lineSoft
            }
            Text {
                visible: InstallerViewModel.install.machineDetails.length > 0
                Layout.fillWidth: true
                text: InstallerViewModel.install.machineDetails
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 10
                lineHeight: 1.2
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.topMargin: 4
                spacing: 8
                PlainCompactGhostButton {
                    objectName: "sidebarRefresh"
                    text: "Refresh"
                    symbol: "arrow.clockwise"
                    onClicked: InstallerViewModel.install.refreshSidebarDetails()
                }
                PlainCompactGhostButton {
                    text: "Copy"
                    symbol: "doc.on.doc"
                    onClicked: InstallerViewModel.install.copyMachineDetails()
                }
            }
        }
    }
}
