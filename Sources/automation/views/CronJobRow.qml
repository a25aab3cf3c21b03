import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Automation

// One scheduled job: who it is, its state, agent and runtime, what it does, when it runs next, its
// four actions, and its recent runs under them.
Rectangle {
    id: row

    required property string jobID
    required property string name
    required property string jobDescription
    required property bool enabled
    required property string detailSummary
    required property var badges
    required property string nextRunRelative
    required property string nextRunExact
    required property string modelLine
    required property bool modelLineIsWarning
    required property bool runInFlight
    required property var runs
    required property CronJobsScreenModel screen

    readonly property color stateColor: enabled ? UI.green : UI.muted

    objectName: "cronJobRow_" + jobID
    implicitHeight: content.implicitHeight + 32
    radius: 14
    color: UI.card
    border.width: 1
    border.color: Qt.rgba(stateColor.r, stateColor.g, stateColor.b, 0.35)

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
                Icon {
                    anchors.centerIn: parent
                    symbol: "calendar.badge.clock"
                    color: row.stateColor
                    size: 20
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 7

                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: row.name
                        textFormat: Text.PlainText
                        color: UI.text
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        model: row.badges
                        delegate: CapsuleBadge {
                            required property var modelData
                            required property int index

                            objectName: "rowBadge" + index
                            label: modelData.label
                            icon: modelData.icon
                            tint: UI[modelData.tint]
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: row.jobID
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                Text {
                    Layout.fillWidth: true
                    visible: row.jobDescription !== ""
                    text: row.jobDescription
                    textFormat: Text.PlainText
                    color: UI.text
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: row.detailSummary
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideMiddle
                }
                RowLayout {
                    objectName: "nextRunLine"
                    Layout.fillWidth: true
                    spacing: 8
                    CapsuleBadge {
                        objectName: "nextRunBadge"
                        label: row.nextRunRelative
                        icon: "clock"
                        tint: UI.blue
                    }
                    Text {
                        objectName: "nextRunExact"
                        Layout.fillWidth: true
                        text: row.nextRunExact
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "modelLine"
                    Layout.fillWidth: true
                    visible: row.modelLine !== ""
                    text: row.modelLine
                    textFormat: Text.PlainText
                    color: row.modelLineIsWarning ? UI.orange : UI.muted
                    font.pixelSize: 11
                    wrapMode: row.modelLineIsWarning ? Text.Wrap : Text.NoWrap
                    maximumLineCount: 2
                    elide: row.modelLineIsWarning ? Text.ElideRight : Text.ElideMiddle
                }
            }
            Item {
                Layout.minimumWidth: 8
            }
            CTAButton {
                objectName: "runButton"
                Layout.alignment: Qt.AlignTop
                text: row.runInFlight ? "Running..." : "Run"
                enabled: !row.runInFlight
                onClicked: InstallerViewModel.cron.runCronJobNow(row.jobID)
            }
            CTAButton {
                objectName: "editButton"
                Layout.alignment: Qt.AlignTop
                text: "Edit"
                onClicked: row.screen.editJob(row.jobID)
            }
            CTAButton {
                objectName: "toggleButton"
                Layout.alignment: Qt.AlignTop
                text: row.enabled ? "Stop" : "Start"
                onClicked: InstallerViewModel.cron.setCronJob(row.jobID, !row.enabled)
            }
            CTAButton {
                objectName: "deleteButton"
                Layout.alignment: Qt.AlignTop
                text: "Delete"
                onClicked: row.screen.requestDelete(row.jobID)
            }
        }
        CronRunHistoryView {
            Layout.fillWidth: true
            jobID: row.jobID
            runs: row.runs
        }
    }
}
