import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation
import Quillmere.Board

// The card editor: a new card or the changes to one, written into the state object's card editor
// fields and handed to the board by the confirming button, which also brings the card's job in
// line. Nothing reaches the board before that. The form scrolls when the window is lower than the
// sheet, so the footer's button always stays in reach.
Rectangle {
    id: sheet

    property KanbanTaskEditorModel model: KanbanTaskEditorModel {
        state: InstallerViewModel.board
    }

    implicitWidth: 720
    implicitHeight: header.implicitHeight + form.implicitHeight + footer.implicitHeight + 2 * content.spacing + 44
    color: UI.bg

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 22
        spacing: 18

        EditorHeaderRow {
            id: header

            Layout.fillWidth: true
            title: sheet.model.title
            subtitle: "Creating a card only plans the work. Automation creates a real Cron Job when you save."
            onCancelled: InstallerViewModel.board.cancelKanbanTaskEditor()
        }

        Flickable {
            id: scroller

            objectName: "kanbanEditorScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: form.implicitHeight
            contentWidth: width
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: form

                // From the sheet's own width, known before any layout runs, so that the pill grids
                // take their final height in the first frame.
                width: sheet.width - 2 * content.anchors.margins - (scroller.contentHeight > scroller.height ? 12 : 0)
                spacing: 12

                KanbanFormField {
                    objectName: "taskTitleField"
                    Layout.fillWidth: true
                    title: "Task"
                    prompt: "Review support tickets"
                    text: InstallerViewModel.board.kanbanEditorTitle
                    onEdited: text => InstallerViewModel.board.kanbanEditorTitle = text
                }

                LabelledTextEditor {
                    objectName: "detailsEditor"
                    Layout.fillWidth: true
                    label: "Details"
                    editorHeight: 100
                    text: InstallerViewModel.board.kanbanEditorDetail
                    onEdited: text => InstallerViewModel.board.kanbanEditorDetail = text
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    ColumnLayout {
                        spacing: 6
                        FormSectionLabel {
                            text: "Priority"
                        }
                        SegmentedPicker {
                            objectName: "priorityPicker"
                            label: "Priority"
                            model: ["Low", "Normal", "High", "Urgent"]
                            currentIndex: sheet.model.priorityIndex
                            onActivated: index => sheet.model.choosePriority(index)
                        }
                    }
                    AgentPickerSection {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        options: sheet.model.agentOptions
                        currentIndex: sheet.model.agentIndex
                        onActivated: index => sheet.model.chooseAgent(index)
                    }
                }

                KanbanAutomationCard {
                    Layout.fillWidth: true
                    model: sheet.model
                    availableWidth: form.width - 24
                }

                EditorErrorBanner {
                    objectName: "editorErrorBox"
                    Layout.fillWidth: true
                    text: InstallerViewModel.board.kanbanEditorError
                }
            }
        }

        RowLayout {
            id: footer

            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "editorHint"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: sheet.model.hint
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            SheetActionButton {
                objectName: "saveTaskButton"
                primary: true
                text: sheet.model.saveLabel
                enabled: sheet.model.canSave
                onClicked: InstallerViewModel.board.saveKanbanTaskEditor()
            }
        }
    }
}
