import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.ModelChoice
import Quillmere.Install
import Quillmere.Automation

// The sheets and alerts over the window. The window builds this file after its first frame, so
// that neither the sheets nor the modules they come from delay it; each sheet's own content is
// built when it first opens.
Item {
    id: sheets

    // A recovery sheet closed on its retry: the window shows the help screen's health commands.
    signal healthCommandsWanted()

    // Asked before a recovery point is put back; the answer goes to the state object, Escape's too.
    AlertPopup {
        objectName: "restoreConfirmation"
        wanted: InstallerViewModel.recovery.recoveryRestoreConfirmation.isPresented
        onDismissed: InstallerViewModel.recovery.answerRecoveryRestore(false)
        contentItem: RestoreConfirmationCard {
            message: InstallerViewModel.recovery.recoveryRestoreConfirmation.message
            informativeText: InstallerViewModel.recovery.recoveryRestoreConfirmation.informativeText
            confirmButton: InstallerViewModel.recovery.recoveryRestoreConfirmation.confirmButton
            cancelButton: InstallerViewModel.recovery.recoveryRestoreConfirmation.cancelButton
            onAnswered: confirmed => InstallerViewModel.recovery.answerRecoveryRestore(confirmed)
        }
    }

    // A sheet over the window, built when it first opens rather than with the window: most starts
    // never show most sheets. Its content is the loaded sheet (contentItem.item): `sheet`, or the
    // file `sheetFile` with `sheetProperties`, which is not even compiled before it first opens.
    //
    // A sheet that says it may not be dismissed now (`dismissible` false, while its work runs) keeps
    // Escape from closing it; a sheet that wants to start afresh on each opening has `presented()`.
    // Shown, it holds the keyboard focus: Escape reaches it at once, and Tab, Space and Return
    // never reach the controls behind it.
    component SheetPopup: Popup {
        id: sheetPopup

        property Component sheet
        property url sheetFile
        property var sheetProperties: ({})
        property bool shownOnce: false
        readonly property bool dismissible: !contentItem.item || contentItem.item.dismissible !== false

        focus: true
        closePolicy: dismissible ? Popup.CloseOnEscape : Popup.NoAutoClose
        onAboutToShow: {
            shownOnce = true
            if (contentItem.item && typeof contentItem.item.presented === "function")
                contentItem.item.presented()
        }
        contentItem: Loader {
            active: sheetPopup.shownOnce
            sourceComponent: sheetPopup.sheet
            Component.onCompleted: {
                if (sheetPopup.sheetFile.toString() !== "")
                    setSource(sheetPopup.sheetFile, sheetPopup.sheetProperties)
            }
        }
    }

    // The 520-point sheet host: the OpenAI sign-in assistant while its flag is set.
    SheetPopup {
        objectName: "oauthSetupAssistant"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.models.showOAuthSetupAssistant
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.models.showOAuthSetupAssistant = false
        modal: true
        anchors.centerIn: parent
        width: 520
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/ModelChoice/OAuthSetupAssistantSheet.qml"
        sheetProperties: ({ objectName: "oauthSetupAssistantSheet" })
    }

    // "Homebrew Required": start-up found neither a supported Node nor Homebrew.
    SheetPopup {
        objectName: "homebrewPrompt"
        // Follows the flag; closing by Escape clears it.
        readonly property bool wanted: InstallerViewModel.core.showHomebrewPrompt
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.core.showHomebrewPrompt = false
        modal: true
        anchors.centerIn: parent
        padding: 0
        background: null
        sheet: Component {
            HomebrewRequiredDialog {
                objectName: "homebrewRequired"
                onClosed: InstallerViewModel.core.showHomebrewPrompt = false
            }
        }
    }

    // "Delete this agent?" while its flag is set; either button, or Escape, clears the flag.
    SheetPopup {
        objectName: "agentDeleteConfirmation"
        readonly property bool wanted: InstallerViewModel.agents.showAgentDeleteConfirmation
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.agents.showAgentDeleteConfirmation = false
        modal: true
        anchors.centerIn: parent
        padding: 0
        background: null
        sheetFile: "qrc:/qt/qml/Quillmere/Agents/AgentDeleteAlert.qml"
        sheetProperties: ({ objectName: "agentDeleteAlert" })
    }

    // "Remove Developer project?" while a project is held for removal; any closing clears it.
    SheetPopup {
        objectName: "developerProjectRemoval"
        readonly property bool wanted: InstallerViewModel.developer.developerProjectDeleteCandidateID !== ""
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted && contentItem.item) contentItem.item.workspace.closeRemoveAlert()
        modal: true
        anchors.centerIn: parent
        padding: 0
        background: null
        sheetFile: "qrc:/qt/qml/Quillmere/Developer/DeveloperRemoveAlert.qml"
        sheetProperties: ({ objectName: "developerRemoveAlert" })
    }

    // "Delete cron job" while a job is held for deletion; Escape cancels like the sheet's Cancel,
    // and like it does nothing while the deletion runs: the sheet stays to show how it ended.
    SheetPopup {
        id: cronDeletion

        objectName: "cronJobDeletion"
        readonly property CronDeleteSheetModel deletion: CronDeleteSheetModel {
            state: InstallerViewModel.cron
        }
        readonly property bool wanted: deletion.hasCandidate
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.cron.cancelCronDelete()
        modal: true
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            CronJobDeleteSheet {
                objectName: "cronJobDeleteSheet"
                model: cronDeletion.deletion
            }
        }
    }

    // The job editor while the job form is shown; Escape cancels like the sheet's Cancel. Never
    // taller than the window: the sheet's form scrolls instead.
    SheetPopup {
        objectName: "cronJobEditor"
        readonly property bool wanted: InstallerViewModel.cron.showCronJobCreator
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted && contentItem.item) contentItem.item.model.cancel()
        modal: true
        anchors.centerIn: parent
        width: 680
        height: Math.min(contentItem.implicitHeight, parent.height - 40)
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/Automation/CronJobCreatorSheet.qml"
        sheetProperties: ({ objectName: "cronJobCreatorSheet" })
    }

    // The card editor over every screen while its flag is set. It has no dismissal of its own:
    // Escape only hides it, and the next opening refills every field. Never taller than the
    // window: the sheet's form scrolls instead.
    SheetPopup {
        objectName: "kanbanTaskEditor"
        readonly property bool wanted: InstallerViewModel.board.showKanbanTaskEditor
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.board.showKanbanTaskEditor = false
        modal: true
        anchors.centerIn: parent
        width: 720
        height: Math.min(contentItem.implicitHeight, parent.height - 40)
        padding: 0
        sheetFile: "qrc:/qt/qml/Quillmere/Board/KanbanTaskEditorSheet.qml"
        sheetProperties: ({ objectName: "kanbanTaskEditorSheet" })
    }

    // The two recovery sheets a maintenance failure opens, each while its flag is set.
    SheetPopup {
        objectName: "storageRecovery"
        // Follows the flag; closing by Escape clears it, except while the sheet measures or cleans.
        readonly property bool wanted: InstallerViewModel.recovery.showStorageRecovery
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.recovery.showStorageRecovery = false
        modal: true
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            StorageRecoverySheet {
                model: InstallerViewModel.storageRecoveryModel
                diagnostic: InstallerViewModel.recovery.storageRecoveryDiagnostic
                objectName: "storageRecoverySheet"
                onRetry: {
                    InstallerViewModel.recovery.showStorageRecovery = false
                    sheets.healthCommandsWanted()
                }
                onDismiss: InstallerViewModel.recovery.showStorageRecovery = false
            }
        }
    }
    SheetPopup {
        objectName: "pluginRecovery"
        // Follows the flag; closing by Escape clears it, except while a review is being prepared.
        readonly property bool wanted: InstallerViewModel.recovery.showPluginRecovery
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) InstallerViewModel.recovery.showPluginRecovery = false
        modal: true
        anchors.centerIn: parent
        padding: 0
        sheet: Component {
            PluginRecoverySheet {
                model: InstallerViewModel.pluginRecoveryModel
                diagnostic: InstallerViewModel.recovery.pluginRecoveryDiagnostic
                objectName: "pluginRecoverySheet"
                onFinish: {
                    InstallerViewModel.recovery.showPluginRecovery = false
                    sheets.healthCommandsWanted()
                }
                onDismiss: InstallerViewModel.recovery.showPluginRecovery = false
            }
        }
    }
}
