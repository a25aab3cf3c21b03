import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A job's recent runs as OpenClaw reported them, one compact line each, or a hint while none is
// known. It shows what the jobs' controller holds; "Refresh history" asks for the runs again.
ColumnLayout {
    id: history

    property string jobID
    property var runs: []

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Icon {
            symbol: "list.bullet.rectangle"
            color: UI.muted
            size: 11
        }
        Text {
            text: "Run history"
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "refreshHistoryButton"
            text: "Refresh history"
            color: UI.accent
            font.pixelSize: 10
            font.weight: Font.DemiBold
            TapHandler {
                onTapped: InstallerViewModel.cron.refreshCronRunHistory(history.jobID, false)
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        visible: history.runs.length === 0
        implicitHeight: hint.implicitHeight + 20
        radius: 8
        color: UI.cardSoft
        Text {
            id: hint
            objectName: "noRunsHint"
            anchors.fill: parent
            anchors.margins: 10
            text: "No recent run recorded yet. Click Run to test this job now."
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
    RepeatedRows {
        spacing: 8
        Repeater {
            model: history.runs
            delegate: Rectangle {
                id: line
                width: parent ? parent.width : 0

                required property var modelData

                objectName: "runLine_" + modelData.runID
                Layout.fillWidth: true
                implicitHeight: lineRow.implicitHeight + 16
                radius: 8
                color: UI.cardSoft

                RowLayout {
                    id: lineRow

                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    CapsuleBadge {
                        objectName: "runBadge"
                        label: line.modelData.label
                        icon: line.modelData.icon
                        tint: UI[line.modelData.tint]
                    }
                    Text {
                        Layout.maximumWidth: 170
                        visible: line.modelData.startedAt !== undefined && line.modelData.startedAt !== null
                                 && line.modelData.startedAt !== ""
                        textFormat: Text.PlainText
                        text: line.modelData.startedAt ?? ""
                        color: UI.muted
                        font.pixelSize: 11
                        elide: Text.ElideMiddle
                    }
                    Text {
                        visible: line.modelData.duration !== undefined && line.modelData.duration !== null
                        textFormat: Text.PlainText
                        text: line.modelData.duration ?? ""
                        color: UI.muted
                        font.pixelSize: 11
                    }
                    Text {
                        Layout.maximumWidth: 180
                        visible: line.modelData.model !== undefined && line.modelData.model !== null
                        text: line.modelData.model ?? ""
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 11
                        elide: Text.ElideMiddle
                    }
                    Text {
                        Layout.maximumWidth: 180
                        visible: line.modelData.destination !== undefined && line.modelData.destination !== null
                        text: line.modelData.destination ?? ""
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 11
                        elide: Text.ElideMiddle
                    }
                    Text {
                        objectName: "runError"
                        Layout.fillWidth: true
                        visible: line.modelData.error !== undefined && line.modelData.error !== null && line.modelData.error !== ""
                        text: line.modelData.error ?? ""
                        textFormat: Text.PlainText
                        color: UI.orange
                        font.pixelSize: 11
                        elide: Text.ElideMiddle
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
