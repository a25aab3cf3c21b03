import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation

// "Delete cron job": names the job held for deletion and starts the deletion only once the word
// DELETE is typed. Return in the field deletes nothing; only the button starts it.
Rectangle {
    id: sheet

    property CronDeleteSheetModel model: CronDeleteSheetModel {
        state: InstallerViewModel.cron
    }
    // False while the deletion runs: the presenter then refuses Escape as the sheet refuses Cancel.
    readonly property bool dismissible: model.dismissible

    implicitWidth: 560
    implicitHeight: content.implicitHeight + 44
    color: UI.bg

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 22
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    spacing: 8
                    Icon {
                        symbol: "trash"
                        color: UI.text
                        size: 22
                    }
                    Text {
                        text: "Delete cron job"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 24
                        font.weight: Font.Bold
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: "This removes the scheduled job from OpenClaw. The agent and channels stay installed."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            SheetActionButton {
                objectName: "cancelDeleteButton"
                Layout.alignment: Qt.AlignTop
                text: "Cancel"
                enabled: sheet.dismissible
                onClicked: InstallerViewModel.cron.cancelCronDelete()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 28
            radius: 12
            color: UI.card
            border.width: 1
            border.color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.45)
            ColumnLayout {
                id: summary

                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                Text {
                    objectName: "deleteJobName"
                    Layout.fillWidth: true
                    text: sheet.model.jobName
                    textFormat: Text.PlainText
                    color: UI.text
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.model.jobID
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 12
                    elide: Text.ElideMiddle
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.model.jobSummary
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "Type DELETE to confirm"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            TextField {
                objectName: "deleteConfirmField"
                Layout.fillWidth: true
                placeholderText: "DELETE"
                text: InstallerViewModel.cron.cronDeleteConfirmText
                color: UI.text
                placeholderTextColor: UI.muted
                font.pixelSize: 14
                font.weight: Font.DemiBold
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                background: Rectangle {
                    radius: 8
                    color: UI.cardSoft
                    border.width: 1
                    border.color: UI.lineSoft
                }
                onTextEdited: InstallerViewModel.cron.cronDeleteConfirmText = text
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: InstallerViewModel.cron.cronDeleteError !== ""
            implicitHeight: errorText.implicitHeight + 20
            radius: 8
            color: Qt.rgba(UI.red.r, UI.red.g, UI.red.b, 0.10)
            Text {
                id: errorText

                objectName: "deleteError"
                anchors.fill: parent
                anchors.margins: 10
                text: InstallerViewModel.cron.cronDeleteError
                textFormat: Text.PlainText
                color: UI.red
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            SheetActionButton {
                objectName: "confirmDeleteButton"
                primary: true
                text: sheet.model.deleteLabel
                enabled: sheet.model.deleteEnabled
                onClicked: InstallerViewModel.cron.deletePendingCronJob()
            }
        }
    }
}
