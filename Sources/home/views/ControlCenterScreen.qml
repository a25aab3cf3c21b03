import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The basic control centre: gateway and model status, machine usage, the heaviest processes,
// quick repairs, a cloud model switch and the actions' output. Each showing refreshes it once.
Item {
    id: center

    // Set false where the refresh must not start (the gallery's fixed states).
    property bool refreshOnShow: true
    readonly property ControlCenterScreenModel control: ControlCenterScreenModel {
        state: InstallerViewModel.home
        models: InstallerViewModel.models
    }

    implicitWidth: 960
    implicitHeight: 1600

    Component.onCompleted: if (refreshOnShow) control.state.refreshControlCenter()

    ScrollView {
        id: scroll
        anchors.fill: parent
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        contentWidth: availableWidth

        Rectangle {
            id: card
            width: Math.min(900, scroll.availableWidth)
            x: (scroll.availableWidth - width) / 2
            implicitHeight: column.implicitHeight + 44
            radius: 18
            color: UI.card

            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                z: -1
                radius: parent.radius
                color: "black"
                opacity: 0.10
            }

            ColumnLayout {
                id: column
                x: 22
                y: 22
                width: parent.width - 44
                spacing: 20

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "screenTitle"
                        text: "CONTROL CENTER"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                    }
                    Item { Layout.fillWidth: true }
                    CTAButton {
                        objectName: "controlRefreshButton"
                        text: "Refresh"
                        onClicked: center.control.state.refreshControlCenterOnRequest()
                    }
                }

                ControlCenterSection {
                    title: "STATUS"
                    RowLayout {
                        spacing: 16
                        StatusIndicator {
                            objectName: "gatewayIndicator"
                            title: "Gateway"
                            value: center.control.gatewayValue
                            tint: UI[center.control.gatewayTint]
                        }
                        StatusIndicator {
                            objectName: "modelIndicator"
                            title: "Model"
                            value: center.control.state.core.currentModel
                            tint: UI.blue
                        }
                    }
                    Text {
                        objectName: "gatewayPortNotice"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: center.control.gatewayPortNotice
                        textFormat: Text.PlainText
                        color: UI.orange
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                    }
                }

                ControlCenterSection {
                    title: "MACHINE USAGE"
                    Repeater {
                        model: center.control.machineRows
                        Loader {
                            required property var modelData
                            Layout.fillWidth: true
                            sourceComponent: modelData.kind === "gauge" ? gaugeRow
                                           : modelData.kind === "value" ? metricRow : noteRow
                            Component {
                                id: gaugeRow
                                MachineGaugeRow {
                                    title: modelData.title
                                    value: modelData.value
                                    ratio: modelData.ratio
                                    tint: modelData.tint
                                }
                            }
                            Component {
                                id: metricRow
                                MachineMetricRow {
                                    title: modelData.title
                                    value: modelData.value
                                }
                            }
                            Component {
                                id: noteRow
                                Text {
                                    textFormat: Text.PlainText
                                    text: modelData.title
                                    color: UI.muted
                                    font.pixelSize: 11
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                ControlCenterSection {
                    title: "HEAVY PROCESSES"
                    trailing: CTAButton {
                        objectName: "emergencyCleanupButton"
                        enabled: center.control.actionsEnabled
                        text: "Emergency cleanup"
                        onClicked: center.control.state.emergencyCleanupAction()
                    }
                    Repeater {
                        objectName: "processRows"
                        model: center.control.processRows
                        ControlCenterProcessRow {
                            actionsEnabled: center.control.actionsEnabled
                            onKillRequested: pid => center.control.state.killHeavyProcess(pid)
                        }
                    }
                }

                ControlCenterSection {
                    title: "QUICK ACTIONS"
                    RowLayout {
                        spacing: 12
                        CTAButton {
                            objectName: "runDoctorButton"
                            enabled: center.control.actionsEnabled
                            primary: true
                            text: "Run Doctor"
                            onClicked: center.control.state.runDoctor()
                        }
                        CTAButton {
                            objectName: "restartGatewayButton"
                            enabled: center.control.actionsEnabled
                            text: "Restart Gateway"
                            onClicked: center.control.state.restartGatewayAction()
                        }
                        CTAButton {
                            objectName: "openDashboardButton"
                            enabled: center.control.actionsEnabled
                            text: "Open Dashboard"
                            onClicked: center.control.state.openControlCenterDashboard()
                        }
                    }
                }

                ControlCenterModelChange {
                    control: center.control
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ControlCenterTitle { text: "OUTPUT" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 200
                        radius: 10
                        color: UI.cardSoft
                        clip: true
                        ScrollView {
                            id: outputScroll
                            anchors.fill: parent
                            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                            contentWidth: availableWidth
                            Text {
                                objectName: "outputText"
                                width: outputScroll.availableWidth
                                padding: 12
                                textFormat: Text.PlainText
                                text: center.control.output
                                color: UI.text
                                font.pixelSize: 12
                                font.family: "monospace"
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    CTAButton {
                        objectName: "backButton"
                        text: "BACK"
                        onClicked: center.control.state.core.screen = Navigation.Home
                    }
                }
            }
        }
    }

    // Asked before a process is signalled or the clean-up runs; the answer goes to the home controller.
    AlertPopup {
        objectName: "controlCenterConfirmation"
        wanted: center.control.state.controlCenterConfirmation.isPresented
        onDismissed: center.control.state.answerControlCenterConfirmation(false)
        contentItem: RestoreConfirmationCard {
            message: center.control.state.controlCenterConfirmation.message
            informativeText: center.control.state.controlCenterConfirmation.informativeText
            confirmButton: center.control.state.controlCenterConfirmation.confirmButton
            cancelButton: center.control.state.controlCenterConfirmation.cancelButton
            onAnswered: confirmed => center.control.state.answerControlCenterConfirmation(confirmed)
        }
    }
}
