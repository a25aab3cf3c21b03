import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Board

// The task board's small views: card timelines (backlog without automation, planned, linked and
// running in review, done), a form field empty and filled, and icon actions enabled and disabled.
Rectangle {
    implicitWidth: 520
    implicitHeight: 420
    color: UI.bg2

    component TimelineSample: KanbanTimeline {
        property bool automated: true
        property string jobID
        Layout.preferredWidth: 230
        scheduleLabel: "0 9 * * *"
        card: ({ id: "kanban-card-1", title: "Digest", cronEnabled: automated, cronJobID: jobID,
                 createdAt: 787741500, updatedAt: 787829400 })
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 16
        columns: 2
        columnSpacing: 16
        rowSpacing: 12

        TimelineSample { automated: false; columnID: "backlog" }
        TimelineSample { columnID: "ready" }
        TimelineSample { jobID: "job-1"; columnID: "review"; running: true }
        TimelineSample { automated: false; columnID: "done" }

        KanbanFormField { Layout.preferredWidth: 230; title: "Task"; prompt: "What should happen?" }
        KanbanFormField { Layout.preferredWidth: 230; title: "Task"; prompt: "What should happen?"; text: "Summarise the inbox" }

        RowLayout {
            spacing: 8
            KanbanIconAction { help: "Run now"; symbol: "play.fill" }
            KanbanIconAction { help: "Edit"; symbol: "pencil" }
            KanbanIconAction { help: "Delete"; symbol: "trash"; disabled: true }
        }
    }
}
