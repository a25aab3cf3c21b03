import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The open goal discussion, the runtime and model that goal work uses (the application-wide
// choices) and whether they can carry a goal. Neither picker changes under a running goal.
GoalSectionCard {
    id: panel

    required property GoalCenterScreenModel screen

    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        ColumnLayout {
            objectName: "goalProjectBlock"
            visible: screen.hasSelectedSession
            Layout.fillWidth: true
            Layout.minimumWidth: 240
            Layout.alignment: Qt.AlignBottom
            spacing: 6
            Text {
                text: "Goal project"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: 30
                spacing: 6
                Icon {
                    symbol: "target"
                    size: 13
                }
                Text {
                    objectName: "goalProjectTitle"
                    Layout.fillWidth: true
                    text: screen.selectedSessionTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignBottom
            spacing: 6
            Text {
                text: "Runtime"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            SegmentedPicker {
                objectName: "runtimePicker"
                Layout.preferredWidth: 260
                label: "Runtime"
                model: ["Cloud", "OAuth", "Local"]
                currentIndex: screen.runtimeIndex
                enabled: screen.pickersEnabled
                opacity: enabled ? 1 : 0.5
                onActivated: index => screen.chooseRuntime(index)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            spacing: 6
            Text {
                text: "Model"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            MenuPicker {
                objectName: "goalModelPicker"
                Layout.fillWidth: true
                Layout.minimumWidth: 300
                Accessible.name: "Model"
                model: screen.modelChoices
                textRole: "displayName"
                currentIndex: screen.modelIndex
                enabled: screen.pickersEnabled
                onActivated: index => screen.chooseModel(index)
            }
        }
    }
    GoalReadinessRow {
        Layout.fillWidth: true
        screen: panel.screen
    }
}
