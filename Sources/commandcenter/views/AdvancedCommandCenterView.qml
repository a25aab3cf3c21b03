import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.CommandCenter

// The Control Center: the Overview and Operations workspaces over the window's command centre (or,
// given none, one of its own). Shown, it asks for a fresh runtime snapshot and notes that
// monitoring is off; gone, it stops monitoring.
Item {
    id: view

    required property InstallerViewModel appViewModel
    // The command centre of the run, kept by the window across visits.
    property CommandCenterHolder commandCenter: null
    readonly property CommandCenterScreenModel screen: screenModel
    readonly property var confirmation: screenModel.viewModel.processActionConfirmation

    implicitWidth: 900
    implicitHeight: 720

    CommandCenterScreenModel {
        id: screenModel
        state: view.appViewModel
        viewModel: view.commandCenter ? view.commandCenter.viewModel : null
    }

    Component.onCompleted: screenModel.appeared()
    Component.onDestruction: screenModel.disappeared()

    component Workspace: ScrollView {
        id: workspace
        default property alias sections: column.data

        clip: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        background: Rectangle { color: UI.card }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: workspace.availableWidth - 32
            spacing: 20
        }
        // The closing space of at least 20 under the last section.
        contentHeight: column.implicitHeight + 52
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            SegmentedPicker {
                objectName: "workspacePicker"
                Layout.preferredWidth: 260
                label: "Workspace"
                model: screenModel.workspaceTabs
                currentIndex: screenModel.workspaceIndex
                onActivated: index => screenModel.selectWorkspace(index)
            }
            Item { Layout.fillWidth: true }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: screenModel.workspaceIndex

            Workspace {
                objectName: "overviewPanel"
                CommandCenterHeader { onBackPressed: screenModel.back() }
                HealthCheckSection { screen: screenModel }
                HealthSection { screen: screenModel }
                PrimaryWorkflowSection { screen: screenModel }
                SupportReportSection { screen: screenModel }
                SystemInfoSection { screen: screenModel }
            }
            Workspace {
                objectName: "operationsPanel"
                CommandCenterHeader { onBackPressed: screenModel.back() }
                HealthCheckSection { screen: screenModel }
                ActionsSection { screen: screenModel }
                SupportReportSection { screen: screenModel }
                LogsShortcutSection { screen: screenModel }
                Rectangle {
                    Layout.fillWidth: true
                    // At least 420; on a tall window most of its height.
                    implicitHeight: Math.max(420, view.height * 0.7)
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: UI.lineSoft
                    clip: true
                    RightPanel {
                        objectName: "rightPanel"
                        anchors.fill: parent
                        anchors.margins: 1
                        screen: screenModel
                    }
                }
            }
        }
    }

    // Killing a process, the emergency cleanup and Fix My Speed ask first; only "Continue" runs.
    AlertPopup {
        objectName: "processActionConfirmation"
        // A question asked before the screen is in a window waits for the window.
        wanted: view.confirmation.isPresented && view.Window.window !== null
        onDismissed: screenModel.viewModel.answerProcessAction(false)
        contentItem: RestoreConfirmationCard {
            message: view.confirmation.message
            informativeText: view.confirmation.informativeText
            confirmButton: view.confirmation.confirmButton
            cancelButton: view.confirmation.cancelButton
            onAnswered: confirmed => screenModel.viewModel.answerProcessAction(confirmed)
        }
    }
}
