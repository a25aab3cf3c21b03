import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The Models screen: which model and backend are in effect, the configured and current cards, the
// decision guide and the inventory, in one scrolling column. Being shown refreshes what it reads.
Rectangle {
    id: center

    // The screen's reading of the state object; a page may hand in its own.
    property ModelsScreenModel screen: ModelsScreenModel {
        state: InstallerViewModel.models
        onDashboardRequested: InstallerViewModel.models.refreshTokenAndOpenDashboard()
    }
    // Whether showing the screen starts the refresh (the galleries show it as it is).
    property bool refreshesWhenShown: true

    implicitWidth: 1000
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: if (refreshesWhenShown) screen.refresh()

    ScrollView {
        id: scroll

        anchors.fill: parent
        anchors.margins: 1
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 36
            x: 18
            y: 18
            spacing: 16

            RowLayout {
                objectName: "modelsHeader"
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        objectName: "screenTitle"
                        text: "MODELS"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Choose the active AI backend, verify what is configured, and switch models cleanly."
                        color: UI.muted
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
                CTAButton {
                    objectName: "refreshModels"
                    text: "Refresh"
                    symbol: "arrow.clockwise"
                    onClicked: center.screen.refresh()
                }
            }

            RowLayout {
                objectName: "modelsSummaryRow"
                Layout.fillWidth: true
                spacing: 10

                ModelSummaryCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Active model"
                    value: center.screen.activeModel
                    icon: "cpu"
                }
                ModelSummaryCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Mode"
                    value: center.screen.routeText
                    icon: center.screen.routeIcon
                }
                ModelSummaryCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Authentication"
                    value: center.screen.authLabel
                    icon: "key.fill"
                }
                ModelSummaryCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: "Local models"
                    value: center.screen.localModelCount
                    icon: "internaldrive.fill"
                }
            }

            RowLayout {
                objectName: "modelsConfigAndEstimator"
                Layout.fillWidth: true
                spacing: 14

                ConfiguredModelsCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    screen: center.screen
                }
                CurrentModelCard {
                    Layout.preferredWidth: 380
                    Layout.maximumWidth: 380
                    Layout.alignment: Qt.AlignTop
                    screen: center.screen
                }
            }

            DecisionModelsGuide {
                Layout.fillWidth: true
                screen: center.screen
            }
            ModelsHealthAndRecommendations {
                Layout.fillWidth: true
            }
            ModelsInventoryPanel {
                Layout.fillWidth: true
                Layout.bottomMargin: 18
                screen: center.screen
            }
        }
    }
}
