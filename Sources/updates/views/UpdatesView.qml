import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Updates

// The Updates screen: what is installed against what is current, whether an update is safe, the
// groups that can be updated on their own, what will change, and the shared log while it runs.
Rectangle {
    id: updates

    // The screen's reading of the updates controller; a page may hand in its own.
    property UpdatesScreenModel screen: UpdatesScreenModel {
        state: InstallerViewModel.updates
    }

    implicitWidth: 1000
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
        anchors.topMargin: 3
        anchors.bottomMargin: -3
    }

    ScrollView {
        id: scroll

        objectName: "updatesScroll"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroll.availableWidth - 36
            x: 18
            y: 18
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "screenTitle"
                    Layout.fillWidth: true
                    text: "UPDATE CENTER"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Rectangle {
                    implicitWidth: pill.implicitWidth + 20
                    implicitHeight: pill.implicitHeight + 10
                    radius: 8
                    color: UI.cardSoft
                    Text {
                        id: pill
                        objectName: "statusPill"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: updates.screen.statusPillText
                        color: UI[updates.screen.statusPillTint]
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }

            UpdateSafetyPanel {
                Layout.fillWidth: true
                screen: updates.screen
            }
            UpdateGroupsPanel {
                Layout.fillWidth: true
                screen: updates.screen
            }

            ColumnLayout {
                objectName: "versionRows"
                Layout.fillWidth: true
                spacing: 12
                RepeatedRows {
                    spacing: 12
                    Repeater {
                        model: updates.screen.versionRows
                        delegate: VersionRow {
                            width: parent ? parent.width : 0
                            required property var modelData
                            Layout.fillWidth: true
                            name: modelData.name
                            installed: modelData.installed
                            target: modelData.target
                            installedKnown: modelData.installedKnown
                            installedLine: modelData.installedLine
                            installedTint: modelData.installedTint
                            symbol: modelData.symbol
                            tint: modelData.tint
                            tintOpacity: modelData.tintOpacity
                            status: modelData.status
                        }
                    }
                }
            }

            UpdateChangePlanPanel {
                Layout.fillWidth: true
                screen: updates.screen
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                CTAButton {
                    objectName: "updateAllButton"
                    text: updates.screen.updateCaption
                    primary: true
                    enabled: updates.screen.updateEnabled
                    onClicked: updates.screen.updateAll()
                }
                CTAButton {
                    objectName: "checkButton"
                    text: "CHECK"
                    enabled: updates.screen.checkEnabled
                    onClicked: updates.screen.check()
                }
                CTAButton {
                    objectName: "backButton"
                    text: "BACK"
                    onClicked: updates.screen.back()
                }
                Item { Layout.fillWidth: true }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: UI.lineSoft
            }

            // The shared log, drawn as rows of its lines; it follows its end on every change after
            // it first shows.
            ActivityBox {
                objectName: "liveLog"
                Layout.fillWidth: true
                Layout.bottomMargin: 18
                title: "Live log"
                placeholder: updates.screen.liveLogPlaceholder
                source: updates.screen.state ? updates.screen.state.core : null
                field: "logs"
                minimumHeight: 110
                maximumHeight: 160
            }
        }
    }
}
